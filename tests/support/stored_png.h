#pragma once
// PNG files made by the tests themselves: rows as given, the zlib stream
// of stored (uncompressed) blocks, so that no encoder is needed and the
// bytes are the same on every system.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wavenel::test {

inline void putBig32(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(v >> s));
}

inline std::uint32_t pngCrc32(const unsigned char* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

inline void appendPngChunk(std::vector<unsigned char>& png, const char* tag, const std::vector<unsigned char>& data) {
  putBig32(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), tag, tag + 4);
  png.insert(png.end(), data.begin(), data.end());
  putBig32(png, pngCrc32(png.data() + start, png.size() - start));
}

// rows: each row's packed samples, top row first (the filter byte is added).
inline std::vector<unsigned char> storedPng(int width, int height, int depth, int colourType,
                                            const std::vector<std::vector<unsigned char>>& rows,
                                            const std::vector<unsigned char>& palette = {}) {
  std::vector<unsigned char> raw;
  for (const auto& r : rows) {
    raw.push_back(0);
    raw.insert(raw.end(), r.begin(), r.end());
  }
  std::vector<unsigned char> z = {0x78, 0x01};
  std::size_t at = 0;
  do {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    z.push_back(at + n >= raw.size() ? 1 : 0);
    z.push_back(static_cast<unsigned char>(n));
    z.push_back(static_cast<unsigned char>(n >> 8));
    z.push_back(static_cast<unsigned char>(~n));
    z.push_back(static_cast<unsigned char>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  } while (at < raw.size());
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  putBig32(z, b << 16 | a);
  std::vector<unsigned char> png = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};
  std::vector<unsigned char> header;
  putBig32(header, static_cast<std::uint32_t>(width));
  putBig32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {static_cast<unsigned char>(depth), static_cast<unsigned char>(colourType), 0, 0, 0});
  appendPngChunk(png, "IHDR", header);
  if (!palette.empty()) appendPngChunk(png, "PLTE", palette);
  appendPngChunk(png, "IDAT", z);
  appendPngChunk(png, "IEND", {});
  return png;
}

}  // namespace wavenel::test
