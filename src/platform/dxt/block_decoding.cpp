// Decoding DXT blocks exactly as the formats define them.
#include <algorithm>

#include "platform/dxt/block_codec.h"

namespace wavenel::dxt {
namespace {

std::uint8_t widen(std::uint32_t value, int bits) {
  const std::uint32_t v = value << (8 - bits);
  return std::uint8_t(v | (v >> bits));
}

std::array<std::uint8_t, 4> opaque565(std::uint16_t c) {
  return {widen(c >> 11, 5), widen((c >> 5) & 63, 6), widen(c & 31, 5), 255};
}

std::uint16_t word(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

void decodeColours(const std::uint8_t* block, bool dxt1, BlockPixels& out) {
  const ColourPalette palette = colourPalette(word(block), word(block + 2), dxt1);
  for (int i = 0; i < 16; ++i) {
    const int index = (block[4 + i / 4] >> (2 * (i % 4))) & 3;
    std::copy(palette[index].begin(), palette[index].end(), out.begin() + 4 * i);
  }
}

// Four bits a pixel, widened to 8 by repeating them.
void decodeExplicitAlpha(const std::uint8_t* block, BlockPixels& out) {
  for (int i = 0; i < 16; ++i) {
    const std::uint8_t nibble = (block[i / 2] >> (4 * (i % 2))) & 15;
    out[4 * i + 3] = std::uint8_t(nibble | nibble << 4);
  }
}

void decodeInterpolatedAlpha(const std::uint8_t* block, BlockPixels& out) {
  const AlphaPalette palette = alphaPalette(block[0], block[1]);
  std::uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= std::uint64_t(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) out[4 * i + 3] = palette[(bits >> (3 * i)) & 7];
}

}  // namespace

std::size_t blockBytes(FormatKind kind) { return kind == FormatKind::Dxt1 ? 8 : 16; }

ColourPalette colourPalette(std::uint16_t c0, std::uint16_t c1, bool dxt1) {
  ColourPalette p = {opaque565(c0), opaque565(c1), {}, {}};
  const bool threeColours = dxt1 && c0 <= c1;
  for (int k = 0; k < 3; ++k) {
    const int a = p[0][k], b = p[1][k];
    p[2][k] = std::uint8_t(threeColours ? (a + b) / 2 : (2 * a + b) / 3);
    p[3][k] = std::uint8_t(threeColours ? 0 : (a + 2 * b) / 3);
  }
  p[2][3] = 255;
  p[3][3] = threeColours ? 0 : 255;
  return p;
}

AlphaPalette alphaPalette(std::uint8_t a0, std::uint8_t a1) {
  AlphaPalette p = {a0, a1};
  if (a0 > a1) {
    for (int i = 1; i < 7; ++i) p[1 + i] = std::uint8_t(((7 - i) * a0 + i * a1) / 7);
  } else {
    for (int i = 1; i < 5; ++i) p[1 + i] = std::uint8_t(((5 - i) * a0 + i * a1) / 5);
    p[6] = 0;
    p[7] = 255;
  }
  return p;
}

BlockPixels decodeBlock(FormatKind kind, const std::uint8_t* block) {
  BlockPixels out{};
  if (kind == FormatKind::Dxt1) {
    decodeColours(block, true, out);
    return out;
  }
  decodeColours(block + 8, false, out);
  if (kind == FormatKind::Dxt3)
    decodeExplicitAlpha(block, out);
  else
    decodeInterpolatedAlpha(block, out);
  return out;
}

void decodeLevel(FormatKind kind, const std::uint8_t* blocks, std::uint32_t width, std::uint32_t height,
                 std::uint8_t* rgba) {
  const std::size_t bytes = blockBytes(kind);
  for (std::uint32_t by = 0; by < height; by += 4)
    for (std::uint32_t bx = 0; bx < width; bx += 4, blocks += bytes) {
      const BlockPixels pixels = decodeBlock(kind, blocks);
      for (std::uint32_t y = by; y < std::min(by + 4, height); ++y)
        for (std::uint32_t x = bx; x < std::min(bx + 4, width); ++x)
          std::copy_n(&pixels[4 * (4 * (y - by) + (x - bx))], 4, rgba + 4 * (std::size_t(y) * width + x));
    }
}

}  // namespace wavenel::dxt
