#include "flagpack/pack_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace wavenel::pack {
namespace {

// Code points of the bytes 0x80-0x9F in code page 1252 (0 = unassigned).
constexpr char32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Plain letters for the Latin letters outside code page 1252: the base
// letter of each, without its marks ("Vietnamese dong", "Brasov").
// U+0100 to U+017F (Latin Extended-A), one letter per code point.
constexpr char kExtendedA[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(sizeof kExtendedA - 1 == 0x80);
// U+1EA0 to U+1EF9 (the Vietnamese letters): capital and small in turn.
struct LetterRun {
  char32_t first, last;
  char capital;
};
constexpr LetterRun kVietnamese[] = {
    {0x1EA0, 0x1EB7, 'A'}, {0x1EB8, 0x1EC7, 'E'}, {0x1EC8, 0x1ECB, 'I'},
    {0x1ECC, 0x1EE3, 'O'}, {0x1EE4, 0x1EF1, 'U'}, {0x1EF2, 0x1EF9, 'Y'},
};
// Other characters met in country data outside code page 1252.
struct Near {
  char32_t code;
  const char* text;
};
constexpr Near kNear[] = {{0x02BB, "'"}, {0x02BC, "'"}, {0x2032, "'"}, {0x00A0, " "}, {0x0218, "S"}, {0x0219, "s"},
                          {0x021A, "T"}, {0x021B, "t"}, {0x01A0, "O"}, {0x01A1, "o"}, {0x01AF, "U"}, {0x01B0, "u"},
                          {0x01CD, "A"}, {0x01CE, "a"}, {0x01CF, "I"}, {0x01D0, "i"}, {0x01D1, "O"}, {0x01D2, "o"},
                          {0x01D3, "U"}, {0x01D4, "u"}, {0x2010, "-"}, {0x2011, "-"}, {0x2212, "-"}};

// The plain form of a character code page 1252 lacks; none for one that has no Latin form.
std::optional<std::string> plainForm(char32_t c) {
  if (c >= 0x0100 && c <= 0x017F) return std::string(1, kExtendedA[c - 0x0100]);
  for (const LetterRun& r : kVietnamese)
    if (c >= r.first && c <= r.last)
      return std::string(1, (c - r.first) % 2 ? static_cast<char>(r.capital - 'A' + 'a') : r.capital);
  for (const Near& n : kNear)
    if (n.code == c) return std::string(n.text);
  return std::nullopt;
}

std::vector<char32_t> decode(const std::string& s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra && i + k < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

std::optional<char> encodeOne(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(static_cast<unsigned char>(c));
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] && kHigh[i] == c) return static_cast<char>(0x80 + i);
  return std::nullopt;
}

std::string groupThousands(long long value) {
  std::string digits = std::to_string(value), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string degrees(double value, char positive, char negative) {
  long minutes = std::lround(std::fabs(value) * 60);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%ld\xB0%02ld'%c", minutes / 60, minutes % 60, value < 0 ? negative : positive);
  return buffer;
}

}  // namespace

std::optional<std::string> toCp1252(const std::string& utf8) {
  std::string out;
  for (char32_t c : decode(utf8)) {
    std::optional<char> b = encodeOne(c);
    if (!b) return std::nullopt;
    out += *b;
  }
  return out;
}

std::string toCp1252Lossy(const std::string& utf8) {
  std::string out;
  for (char32_t c : decode(utf8)) {
    if (std::optional<char> b = encodeOne(c)) {
      out += *b;
      continue;
    }
    // A character with no Latin form at all is marked, for the archive's checks to find.
    out += plainForm(c).value_or("?");
  }
  return out;
}

std::string fromCp1252(const std::string& text) {
  std::string out;
  for (char ch : text) {
    auto b = static_cast<unsigned char>(ch);
    char32_t c = b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string formatArea(double squareKilometres) {
  if (squareKilometres < 10) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2g km\xB2", squareKilometres);
    return buffer;
  }
  return groupThousands(std::llround(squareKilometres)) + " km\xB2";
}

std::string areaText(const std::string& text) {
  std::istringstream in(text);
  double kilometres = 0, miles = 0;
  if (!(in >> kilometres)) throw std::invalid_argument("an area needs its square kilometres: " + text);
  std::string out = formatArea(kilometres);
  if (in >> miles) out += " (" + groupThousands(std::llround(miles)) + " sq mi)";
  return out;
}

std::string formatCoordinates(double latitude, double longitude) {
  return degrees(latitude, 'N', 'S') + " " + degrees(longitude, 'E', 'W');
}

std::string formatRatio(double width, double height) {
  double target = height / width;
  for (int w = 1; w <= 60; ++w) {
    long h = std::lround(target * w);
    if (h >= 1 && std::fabs(static_cast<double>(h) / w - target) <= 0.001 * target)
      return std::to_string(h) + ":" + std::to_string(w);
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f:1", target);
  return buffer;
}

}  // namespace wavenel::pack
