#pragma once
// Turning source data (UTF-8 JSON) into the archive's texts: code page
// 1252 and the display forms of figures.

#include <optional>
#include <string>

namespace wavenel::pack {

// The text in code page 1252, or none when a character has no place there.
std::optional<std::string> toCp1252(const std::string& utf8);
// The text in code page 1252 with unplaceable characters replaced by a
// near ASCII form ("ʻ" by "'", "ā" by "a") or, failing that, "?".
std::string toCp1252Lossy(const std::string& utf8);

// A code page 1252 text back in UTF-8.
std::string fromCp1252(const std::string& text);

// "9,984,670 km²" (in code page 1252) from square kilometres.
std::string formatArea(double squareKilometres);
// A curated area: "9984670" (square kilometres) as formatArea shows it, or
// "135767 52420" (square kilometres and square miles, both as the source
// gives them) as "135,767 km² (52,420 sq mi)". Throws std::invalid_argument
// when the text holds no number.
std::string areaText(const std::string& text);
// "60°00'N 95°00'W" (in code page 1252) from degrees.
std::string formatCoordinates(double latitude, double longitude);
// "height:width" as the smallest fraction within a tenth of a percent of the
// artwork's proportions, for example "1:2" for 4800 x 9600.
std::string formatRatio(double width, double height);

}  // namespace wavenel::pack
