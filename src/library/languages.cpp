#include "library/languages.h"

#include <algorithm>

#include "platform/user_languages.h"

namespace wavenel {
std::vector<std::string> languageSearchOrder(const std::vector<std::string>& languages) {
  std::vector<std::string> out;
  auto add = [&out](const std::string& code) {
    if (std::find(out.begin(), out.end(), code) == out.end()) out.push_back(code);
  };
  for (const std::string& code : languages) {
    const std::string language = code.substr(0, code.find('_'));
    if (language == "en") break;
    add(code);
    add(language);
  }
  return out;
}

std::int32_t packLanguage(std::string_view code) {
  std::string letters;
  for (char c : code)
    if (c != '_') letters += c;
  if (letters.empty() || letters.size() > 4) return 0;
  std::uint32_t packed = 0;
  for (std::size_t i = 0; i < letters.size(); ++i)
    packed |= static_cast<std::uint32_t>(static_cast<unsigned char>(letters[i])) << (8 * i);
  return static_cast<std::int32_t>(packed);
}

std::string unpackLanguage(std::int32_t stored) {
  std::string letters;
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>((static_cast<std::uint32_t>(stored) >> (8 * i)) & 0xFF);
    if (c) letters += c;
  }
  // Two or three letters of the language, then two of the region.
  std::string code = letters.size() == 4 ? letters.substr(0, 2) + "_" + letters.substr(2) : letters;
  return languageCode(code).value_or("");
}

}  // namespace wavenel
