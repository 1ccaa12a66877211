#pragma once
// Texture pixel formats as the render device lists them, how well each
// suits a flag tile, and the conversion of the flag's 32-bit image words
// (A in bits 24-31, R 16-23, G 8-15, B 0-7) into the chosen one.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/render_types.h"

namespace wavenel {

// One texture pixel format as the render device lists it: flags, FourCC
// code, bits per texel and the channel masks.
using TexturePixelFormat = PixelFormat;

// Flag bits of formats that cannot hold a flag tile: palette, luminance, bump.
inline constexpr std::uint32_t kUnusableFormatFlags = 0x000E0020;

// 7 (best) to 1 for the formats a tile can use, 0 for the others:
// 7 32-bit with alpha, 6 A4R4G4B4, 5 A1R5G5B5, 4 32-bit without alpha,
// 3 R5G6B5, 2 X1R5G5B5, 1 X4R4G4B4.
int scorePixelFormat(const TexturePixelFormat& format);

// Index of the first format with the highest score, or -1 when none scores above 0.
int choosePixelFormat(std::span<const TexturePixelFormat> formats);

// One image word in the format of the given score (16-bit results in the low
// half); the word itself for scores outside 1-7.
std::uint32_t convertPixel(std::uint32_t argb, int score);

// A rectangle of an image to be written into a locked texture.
struct TexelSource {
  std::span<const std::uint32_t> image;  // width x height words, rows bottom-up
  int width = 0, height = 0;             // image pixels
  int sourceX = 0, sourceY = 0;          // the image pixel that texel (0, 0) shows
  int texelsWide = 0, texelsHigh = 0;    // texture size
};

// Fills texelsHigh rows of pitch bytes at texels in the format of score:
// texel row y shows image row min(sourceY + y, height - 1), and texels past
// the image's right edge repeat the row's last converted texel. A score
// outside 1-7 leaves the texels untouched.
void fillTexels(const TexelSource& source, int score, std::span<std::byte> texels, std::size_t pitch);

}  // namespace wavenel
