#pragma once
// Our own coding of DXT1, DXT3 and DXT5 4 × 4 blocks, where no libsquish
// is at hand.
//
// A colour block is two RGB 5:6:5 endpoints c0, c1 (little-endian 16-bit
// words) and 2 bits per pixel choosing from a palette of four: c0, c1 and,
// when c0 > c1 as words (or always, in DXT3 and DXT5), (2 c0 + c1) / 3 and
// (c0 + 2 c1) / 3; otherwise (DXT1 only) (c0 + c1) / 2 and transparent black.
// The endpoints are widened to 8 bits by repeating their top bits, and the
// mixes are taken of the 8-bit values, rounded down.
// DXT3 puts 4 bits of alpha per pixel before it, DXT5 an alpha block: two
// 8-bit endpoints a0, a1 and 3 bits per pixel choosing from a0, a1 and six
// mixes ((7 - i) a0 + i a1) / 7 when a0 > a1, else four mixes
// ((5 - i) a0 + i a1) / 5, then 0 and 255.
// Pixels are numbered row by row, the first pixel in the lowest bits.

#include <array>
#include <cstdint>

#include "platform/pixel_formats.h"

namespace wavenel::dxt {

// A block's 16 pixels as RGBA bytes, row by row.
using BlockPixels = std::array<std::uint8_t, 64>;
// The four colours (RGBA) a colour block's indices choose from.
using ColourPalette = std::array<std::array<std::uint8_t, 4>, 4>;
// The eight alphas a DXT5 alpha block's indices choose from.
using AlphaPalette = std::array<std::uint8_t, 8>;

// Bytes of one block: 8 for DXT1, 16 for DXT3 and DXT5.
std::size_t blockBytes(FormatKind kind);
// The palette of endpoints c0, c1; the three-colour one only when dxt1.
ColourPalette colourPalette(std::uint16_t c0, std::uint16_t c1, bool dxt1);
AlphaPalette alphaPalette(std::uint8_t a0, std::uint8_t a1);

// Decodes one block of a DXT kind.
BlockPixels decodeBlock(FormatKind kind, const std::uint8_t* block);
// Encodes one block of a DXT kind; pixels whose bit in `inside` is clear
// lie outside the picture and are left out of the fit.
void encodeBlock(FormatKind kind, const BlockPixels& pixels, std::uint16_t inside, std::uint8_t* block);

// Whole levels: tightly packed RGBA bytes, width × height pixels, and
// their blocks, rows of blocks one after another.
void decodeLevel(FormatKind kind, const std::uint8_t* blocks, std::uint32_t width, std::uint32_t height,
                 std::uint8_t* rgba);
void encodeLevel(FormatKind kind, const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height,
                 std::uint8_t* blocks);

}  // namespace wavenel::dxt
