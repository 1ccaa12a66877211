#pragma once
// The user's languages: language codes as locales name them ("de",
// "pt_BR"), and the languages the system says the user reads, best first.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wavenel {

// "pt_BR" from "pt_BR", "pt-br", "pt_BR.UTF-8" or "pt_BR.UTF-8@euro"; none
// for "C", "POSIX", an empty or a malformed code.
std::optional<std::string> languageCode(std::string_view locale);

// The user's languages from the environment, as gettext takes them: the
// locale is the first of LC_ALL, LC_MESSAGES and LANG that is set; a "C"
// or "POSIX" locale means English whatever LANGUAGE says; otherwise
// LANGUAGE, a colon-separated list, comes before the locale.
using EnvironmentLookup = std::function<const char*(const char*)>;
std::vector<std::string> environmentLanguages(const EnvironmentLookup& variable);

// The languages of this user: on Linux the environment's, on Windows the
// display languages of the user's settings.
std::vector<std::string> systemLanguages();

}  // namespace wavenel
