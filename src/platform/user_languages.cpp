#include "platform/user_languages.h"

#include <algorithm>

namespace wavenel {
namespace {

bool letters(std::string_view text, std::size_t low, std::size_t high) {
  return text.size() >= low && text.size() <= high &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
}

char lower(char c) { return static_cast<char>(c | 0x20); }
char upper(char c) { return static_cast<char>(c & ~0x20); }

}  // namespace

std::optional<std::string> languageCode(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  const std::size_t gap = locale.find_first_of("_-");
  const std::string_view language = locale.substr(0, gap);
  const std::string_view region = gap == std::string_view::npos ? std::string_view() : locale.substr(gap + 1);
  if (!letters(language, 2, 3) || (gap != std::string_view::npos && !letters(region, 2, 2))) return std::nullopt;
  std::string code;
  for (char c : language) code += lower(c);
  if (!region.empty()) {
    code += '_';
    for (char c : region) code += upper(c);
  }
  return code;
}

std::vector<std::string> environmentLanguages(const EnvironmentLookup& variable) {
  auto set = [&](const char* name) -> const char* {
    const char* v = variable(name);
    return v && *v ? v : nullptr;
  };
  const char* locale = set("LC_ALL");
  if (!locale) locale = set("LC_MESSAGES");
  if (!locale) locale = set("LANG");
  if (!locale || std::string_view(locale) == "C" || std::string_view(locale).rfind("C.", 0) == 0 ||
      std::string_view(locale) == "POSIX")
    return {};
  std::vector<std::string> out;
  if (const char* list = set("LANGUAGE")) {
    std::string_view rest = list;
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      if (auto code = languageCode(rest.substr(0, colon))) out.push_back(*code);
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  }
  if (auto code = languageCode(locale)) out.push_back(*code);
  return out;
}

}  // namespace wavenel
