#include "scene/dds_file.h"

#include <algorithm>
#include <cstring>

#include "platform/pixel_formats.h"

namespace wavenel {
namespace {

std::uint32_t word(std::span<const std::uint8_t, kDdsHeaderBytes> h, std::size_t offset) {
  std::uint32_t v = 0;
  std::memcpy(&v, h.data() + offset, 4);
  return v;
}

std::uint32_t fullChain(std::uint32_t width, std::uint32_t height) {
  std::uint32_t levels = 1;
  for (std::uint32_t side = std::max(width, height); side > 1; side /= 2) ++levels;
  return levels;
}

bool headerUsable(const SurfaceDesc& d) {
  if (d.width == 0 || d.height == 0 || d.width > kDdsMaxSide || d.height > kDdsMaxSide) return false;
  const FormatKind kind = classifyFormat(d.pixelFormat);
  if (kind == FormatKind::Unknown || kind == FormatKind::Z16 || kind == FormatKind::Z24 || kind == FormatKind::Z32)
    return false;
  if (ddsLevelCount(d) > fullChain(d.width, d.height)) return false;
  // A stated size of the top level must be the real one.
  const std::size_t top = formatLevelSize(kind, d.width, d.height);
  // (Writers that leave the field 0 state nothing.)
  const auto stated = std::size_t(std::uint32_t(d.pitch));
  if ((d.flags & DDSD_LINEARSIZE) && stated != 0 && stated != top) return false;
  if ((d.flags & DDSD_PITCH) && !isCompressed(kind) && stated != 0 && stated != formatPitch(kind, d.width))
    return false;
  return true;
}

}  // namespace

SurfaceDesc parseDdsHeader(std::span<const std::uint8_t, kDdsHeaderBytes> h) {
  SurfaceDesc d;
  d.size = word(h, 0);
  d.flags = word(h, 4);
  d.height = word(h, 8);
  d.width = word(h, 12);
  d.pitch = static_cast<std::int32_t>(word(h, 16));
  d.backBufferCount = word(h, 20);
  d.mipMapCount = word(h, 24);
  PixelFormat& f = d.pixelFormat;
  f.size = word(h, 72);
  f.flags = word(h, 76);
  f.fourCC = word(h, 80);
  f.bitCount = word(h, 84);
  f.redMask = word(h, 88);
  f.greenMask = word(h, 92);
  f.blueMask = word(h, 96);
  f.alphaMask = word(h, 100);
  d.caps.caps = word(h, 104);
  d.caps.caps2 = word(h, 108);
  d.textureStage = word(h, 120);
  return d;
}

std::uint32_t ddsLevelCount(const SurfaceDesc& d) {
  const bool chain = (d.flags & DDSD_MIPMAPCOUNT) && (d.caps.caps & DDSCAPS_MIPMAP) && (d.caps.caps & DDSCAPS_COMPLEX);
  return chain && d.mipMapCount > 0 ? d.mipMapCount : 1;
}

std::optional<std::size_t> ddsLevelBytes(const SurfaceDesc& d, std::uint32_t level) {
  if (!headerUsable(d) || level >= ddsLevelCount(d)) return std::nullopt;
  const std::uint32_t w = std::max(1u, d.width >> level), h = std::max(1u, d.height >> level);
  return formatLevelSize(classifyFormat(d.pixelFormat), w, h);
}

bool ddsDataMatches(const SurfaceDesc& d, std::size_t dataBytes) {
  if (!headerUsable(d)) return false;
  std::size_t total = 0;
  for (std::uint32_t level = 0; level < ddsLevelCount(d); ++level) total += *ddsLevelBytes(d, level);
  return total <= dataBytes;
}

}  // namespace wavenel
