#include "flagpack/pack_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace wavenel::pack {
namespace {

// Code points of the bytes 0x80-0x9F in code page 1252 (0 = unassigned).
constexpr char32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Near forms of the characters met in country data outside code page 1252.
struct Near {
  char32_t code;
  const char* text;
};
constexpr Near kNear[] = {{0x02BB, "'"}, {0x02BC, "'"}, {0x2032, "'"}, {0x0101, "a"}, {0x0100, "A"}, {0x0113, "e"},
                          {0x012B, "i"}, {0x014D, "o"}, {0x016B, "u"}, {0x0103, "a"}, {0x0219, "s"}, {0x021B, "t"},
                          {0x015F, "s"}, {0x0163, "t"}, {0x011F, "g"}, {0x0131, "i"}, {0x0130, "I"}, {0x0142, "l"},
                          {0x0141, "L"}, {0x0144, "n"}, {0x0148, "n"}, {0x010D, "c"}, {0x010C, "C"}, {0x0107, "c"},
                          {0x0159, "r"}, {0x0111, "d"}, {0x0110, "D"}, {0x0117, "e"}, {0x0119, "e"}, {0x011B, "e"},
                          {0x016F, "u"}, {0x0171, "u"}, {0x0151, "o"}, {0x1EA1, "a"}, {0x1EBF, "e"}, {0x0105, "a"},
                          {0x015B, "s"}, {0x017A, "z"}, {0x017C, "z"}, {0x0123, "g"}, {0x0137, "k"}, {0x013C, "l"},
                          {0x0146, "n"}, {0x0157, "r"}, {0x0129, "i"}, {0x0169, "u"}, {0x00A0, " "}};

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
    const char* near = "?";
    for (const Near& n : kNear)
      if (n.code == c) near = n.text;
    out += near;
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
