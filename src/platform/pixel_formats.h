#pragma once
// The texture pixel formats the render device can hold, and conversions
// between them through 8-bit RGBA (red, green, blue, alpha bytes).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render_types.h"

namespace wavenel {

enum class FormatKind {
  Unknown,
  A8R8G8B8,
  X8R8G8B8,
  A4R4G4B4,
  A1R5G5B5,
  R5G6B5,
  X1R5G5B5,
  Dxt1,
  Dxt3,
  Dxt5,
  Z16,
  Z24,
  Z32,
};

// The texture formats in the device's fixed order; the DXT formats only
// when the GL offers S3TC.
std::vector<PixelFormat> textureFormatList(bool s3tc);
// The z-buffer formats the device offers, in order.
std::vector<PixelFormat> zBufferFormatList();

PixelFormat formatOf(FormatKind kind);
FormatKind classifyFormat(const PixelFormat& format);
bool isCompressed(FormatKind kind);

// Bytes per row of an uncompressed level, or per row of 4 × 4 blocks.
std::size_t formatPitch(FormatKind kind, std::uint32_t width);
// Bytes of a whole level.
std::size_t formatLevelSize(FormatKind kind, std::uint32_t width, std::uint32_t height);

// Decodes a level into tightly packed RGBA bytes.
std::vector<std::uint8_t> decodeToRgba(FormatKind kind, const std::uint8_t* source, std::size_t pitch,
                                       std::uint32_t width, std::uint32_t height);
// Encodes RGBA bytes into an uncompressed level; false for compressed kinds.
bool encodeFromRgba(FormatKind kind, const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height,
                    std::uint8_t* destination, std::size_t pitch);
// Copies a level of one kind top to bottom reversed into dst (same size).
void copyMirrorUpDown(FormatKind kind, const std::uint8_t* source, std::uint8_t* destination, std::size_t pitch,
                      std::uint32_t width, std::uint32_t height);

}  // namespace wavenel
