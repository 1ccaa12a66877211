#include "image/image_orientation.h"

#include <array>
#include <string_view>

#include "image/image_source.h"

namespace wavenel {
namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kEntryBytes = 12;

// Reads of the TIFF block: each checked against its end.
struct Tiff {
  std::span<const unsigned char> bytes;
  bool bigEndian = false;

  bool has(std::size_t at, std::size_t count) const { return at <= bytes.size() && count <= bytes.size() - at; }
  std::uint16_t u16(std::size_t at) const {
    return bigEndian ? static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1])
                     : static_cast<std::uint16_t>(bytes[at + 1] << 8 | bytes[at]);
  }
  std::uint32_t u32(std::size_t at) const {
    return bigEndian ? std::uint32_t{u16(at)} << 16 | u16(at + 2) : std::uint32_t{u16(at + 2)} << 16 | u16(at);
  }
};

// How each orientation maps a pixel of the upright picture (column x',
// row y', top-down) to the stored one: swap x' and y' first, then count
// from the right and/or from the bottom of the stored picture.
struct Turn {
  bool swap, fromRight, fromBottom;
};
constexpr std::array<Turn, 9> kTurns = {{
    {false, false, false},  // (no such value)
    {false, false, false},  // 1 as stored
    {false, true, false},   // 2 mirrored left to right
    {false, true, true},    // 3 upside down
    {false, false, true},   // 4 mirrored top to bottom
    {true, false, false},   // 5 mirrored along the main diagonal
    {true, false, true},    // 6 stored turned a quarter anticlockwise
    {true, true, true},     // 7 mirrored along the other diagonal
    {true, true, false},    // 8 stored turned a quarter clockwise
}};

}  // namespace

int exifOrientation(std::span<const unsigned char> app1) {
  constexpr std::string_view kExif("Exif\0\0", 6);
  if (app1.size() < kExif.size() || std::string_view(reinterpret_cast<const char*>(app1.data()), kExif.size()) != kExif)
    return kUpright;
  return tiffOrientation(app1.subspan(kExif.size()));
}

int tiffOrientation(std::span<const unsigned char> tiff) {
  Tiff t{tiff};
  if (!t.has(0, 8)) return kUpright;
  if (t.bytes[0] == 'M' && t.bytes[1] == 'M') t.bigEndian = true;
  else if (t.bytes[0] != 'I' || t.bytes[1] != 'I') return kUpright;
  if (t.u16(2) != 42) return kUpright;
  const std::size_t ifd = t.u32(4);
  if (!t.has(ifd, 2)) return kUpright;
  const std::size_t entries = t.u16(ifd);
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t at = ifd + 2 + i * kEntryBytes;
    if (!t.has(at, kEntryBytes)) return kUpright;
    if (t.u16(at) != kOrientationTag) continue;
    // One SHORT, held in the entry's own value field.
    if (t.u16(at + 2) != kShortType || t.u32(at + 4) != 1) return kUpright;
    const int value = t.u16(at + 8);
    return value >= 1 && value <= 8 ? value : kUpright;
  }
  return kUpright;
}

int jpegOrientation(std::span<const unsigned char> jpeg) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return kUpright;
  std::size_t at = 2;
  while (at + 4 <= jpeg.size()) {
    if (jpeg[at] != 0xFF) return kUpright;
    const unsigned char marker = jpeg[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return kUpright;  // the scans begin: no more headers
    const std::size_t length = std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
    if (length < 2 || length > jpeg.size() - at - 2) return kUpright;
    if (marker == 0xE1) {
      const int found = exifOrientation(jpeg.subspan(at + 4, length - 2));
      if (found != kUpright) return found;
    }
    at += 2 + length;
  }
  return kUpright;
}

ImageBound storedBound(const ImageBound& bound, int orientation) {
  return turnsSideways(orientation) ? ImageBound{bound.height, bound.width, bound.pixels} : bound;
}

void applyOrientation(PixelImage& image, int orientation) {
  if (orientation <= kUpright || orientation > 8 || image.bitsPerPixel % 8 != 0 || image.width <= 0 ||
      image.height <= 0)
    return;
  const Turn turn = kTurns[static_cast<std::size_t>(orientation)];
  const std::size_t n = static_cast<std::size_t>(image.bitsPerPixel / 8);
  const std::size_t w = static_cast<std::size_t>(image.width), h = static_cast<std::size_t>(image.height);
  const std::size_t inLength = static_cast<std::size_t>(image.rowLength);
  const std::size_t width = turn.swap ? h : w, height = turn.swap ? w : h;
  const std::size_t rowLength = alignRow(width * n);
  PixelBuffer out(rowLength * height);
  for (std::size_t y = 0; y < height; ++y) {
    // Rows are bottom-up in memory; the turns are counted top-down.
    unsigned char* to = out.data() + (height - 1 - y) * rowLength;
    for (std::size_t x = 0; x < width; ++x) {
      std::size_t sx = turn.swap ? y : x, sy = turn.swap ? x : y;
      if (turn.fromRight) sx = w - 1 - sx;
      if (turn.fromBottom) sy = h - 1 - sy;
      const unsigned char* from = image.pixels.data() + (h - 1 - sy) * inLength + sx * n;
      for (std::size_t c = 0; c < n; ++c) to[x * n + c] = from[c];
    }
    for (std::size_t c = width * n; c < rowLength; ++c) to[c] = 0;
  }
  image.pixels = std::move(out);
  image.width = static_cast<std::int32_t>(width);
  image.height = static_cast<std::int32_t>(height);
  image.rowLength = static_cast<std::int32_t>(rowLength);
}

}  // namespace wavenel
