#pragma once
// The block coding of the DXT1, DXT3 and DXT5 texture formats, level by
// level. Each platform builds one implementation.

#include <cstdint>

#include "platform/pixel_formats.h"

namespace wavenel {

// Compresses tightly packed RGBA bytes (width × height pixels) into the
// level's 4 × 4 blocks, formatLevelSize(kind, width, height) bytes, rows of
// blocks one after another. In DXT1 a pixel of alpha below 128 becomes
// transparent black; the others are opaque.
void compressDxtLevel(FormatKind kind, const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height,
                      std::uint8_t* blocks);
// Decompresses a level's blocks into tightly packed RGBA bytes.
void decompressDxtLevel(FormatKind kind, const std::uint8_t* blocks, std::uint32_t width, std::uint32_t height,
                        std::uint8_t* rgba);

}  // namespace wavenel
