#pragma once
// The DDS image layout as the texture store reads it: "DDS ", a 124-byte
// surface description, then the top level's data followed by each smaller
// mipmap level. A header whose sizes, format or level count do not match
// the data that follows is refused, so no level is ever read past the end.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/render_types.h"

namespace wavenel {

inline constexpr std::size_t kDdsHeaderBytes = 124;
inline constexpr std::size_t kDdsDataOffset = 128;  // magic and header
inline constexpr std::uint32_t kDdsMaxSide = 4096;   // texels

// The surface description stored at byte 4 of a DDS image.
SurfaceDesc parseDdsHeader(std::span<const std::uint8_t, kDdsHeaderBytes> header);

// Bytes of each level the description announces (one level unless it
// carries a mipmap count), or none when the description is one the store
// cannot hold: no width or height, a side above kDdsMaxSide, an unknown
// pixel format, more levels than the full chain, or a stated linear size
// or pitch other than the top level's.
std::optional<std::size_t> ddsLevelBytes(const SurfaceDesc& desc, std::uint32_t level);
std::uint32_t ddsLevelCount(const SurfaceDesc& desc);
// Whether data (the bytes after the header) holds every announced level.
bool ddsDataMatches(const SurfaceDesc& desc, std::size_t dataBytes);

}  // namespace wavenel
