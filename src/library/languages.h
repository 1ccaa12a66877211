#pragma once
// Which language the texts are shown in: the order in which language
// modules are looked for, and a code packed into the one stored number of
// the settings.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wavenel {

// Each code followed by its language alone ("pt_BR", then "pt"), stopping
// at English, whose texts are the program's own; without duplicates.
std::vector<std::string> languageSearchOrder(const std::vector<std::string>& languages);

// The settings keep a language in one 32-bit number: its code's letters
// without the underscore ("ptBR"), little-endian; 0 follows the system.
// A code that does not fit packs to 0.
std::int32_t packLanguage(std::string_view code);
std::string unpackLanguage(std::int32_t stored);

}  // namespace wavenel
