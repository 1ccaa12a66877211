#include "platform/pixel_formats.h"

#include <algorithm>
#include <cstring>

#include "platform/dxt_codec.h"

namespace wavenel {
namespace {

PixelFormat rgbFormat(std::uint32_t bits, std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  PixelFormat f;
  f.flags = DDPF_RGB | (a ? DDPF_ALPHAPIXELS : 0);
  f.bitCount = bits;
  f.alphaMask = a;
  f.redMask = r;
  f.greenMask = g;
  f.blueMask = b;
  return f;
}

PixelFormat fourCCFormat(std::uint32_t code) {
  PixelFormat f;
  f.flags = DDPF_FOURCC;
  f.fourCC = code;
  return f;
}

PixelFormat zFormat(std::uint32_t depth, std::uint32_t mask) {
  PixelFormat f;
  f.flags = DDPF_ZBUFFER;
  f.bitCount = depth;
  f.redMask = mask;  // the z mask sits in the first mask slot
  return f;
}

std::size_t blockBytes(FormatKind kind) { return kind == FormatKind::Dxt1 ? 8 : 16; }

std::uint32_t expand(std::uint32_t value, int bits) {
  const std::uint32_t v = value << (8 - bits);
  return v | (v >> bits);
}

void decodePixel(FormatKind kind, const std::uint8_t* p, std::uint8_t* out) {
  std::uint32_t w = 0;
  switch (kind) {
    case FormatKind::A8R8G8B8:
    case FormatKind::X8R8G8B8:
      out[0] = p[2], out[1] = p[1], out[2] = p[0];
      out[3] = kind == FormatKind::A8R8G8B8 ? p[3] : 255;
      return;
    default:
      w = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
      break;
  }
  switch (kind) {
    case FormatKind::A4R4G4B4:
      out[0] = std::uint8_t(expand((w >> 8) & 15, 4)), out[1] = std::uint8_t(expand((w >> 4) & 15, 4));
      out[2] = std::uint8_t(expand(w & 15, 4)), out[3] = std::uint8_t(expand(w >> 12, 4));
      return;
    case FormatKind::R5G6B5:
      out[0] = std::uint8_t(expand(w >> 11, 5)), out[1] = std::uint8_t(expand((w >> 5) & 63, 6));
      out[2] = std::uint8_t(expand(w & 31, 5)), out[3] = 255;
      return;
    default:  // A1R5G5B5, X1R5G5B5
      out[0] = std::uint8_t(expand((w >> 10) & 31, 5)), out[1] = std::uint8_t(expand((w >> 5) & 31, 5));
      out[2] = std::uint8_t(expand(w & 31, 5));
      out[3] = kind == FormatKind::A1R5G5B5 ? ((w & 0x8000) ? 255 : 0) : 255;
      return;
  }
}

void encodePixel(FormatKind kind, const std::uint8_t* c, std::uint8_t* p) {
  const std::uint32_t r = c[0], g = c[1], b = c[2], a = c[3];
  std::uint32_t w = 0;
  switch (kind) {
    case FormatKind::A8R8G8B8:
    case FormatKind::X8R8G8B8:
      p[0] = std::uint8_t(b), p[1] = std::uint8_t(g), p[2] = std::uint8_t(r);
      p[3] = kind == FormatKind::A8R8G8B8 ? std::uint8_t(a) : 255;
      return;
    case FormatKind::A4R4G4B4:
      w = (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4;
      break;
    case FormatKind::R5G6B5:
      w = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
      break;
    case FormatKind::A1R5G5B5:
      w = (a ? 0x8000u : 0u) | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
      break;
    default:
      w = 0x8000u | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
      break;
  }
  p[0] = std::uint8_t(w), p[1] = std::uint8_t(w >> 8);
}

// Reverses the first `rows` pixel rows of one 4 × 4 block in place.
void flipBlock(FormatKind kind, std::uint8_t* block, unsigned rows) {
  std::uint8_t* colour = kind == FormatKind::Dxt1 ? block : block + 8;
  for (unsigned r = 0; r < rows / 2; ++r) std::swap(colour[4 + r], colour[4 + rows - 1 - r]);
  if (kind == FormatKind::Dxt3) {
    for (unsigned r = 0; r < rows / 2; ++r) {
      std::swap(block[2 * r], block[2 * (rows - 1 - r)]);
      std::swap(block[2 * r + 1], block[2 * (rows - 1 - r) + 1]);
    }
  } else if (kind == FormatKind::Dxt5) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= std::uint64_t(block[2 + i]) << (8 * i);
    std::uint64_t out = bits;
    for (unsigned r = 0; r < rows; ++r) {
      const std::uint64_t row = (bits >> (12 * r)) & 0xFFF;
      const unsigned to = rows - 1 - r;
      out = (out & ~(std::uint64_t(0xFFF) << (12 * to))) | row << (12 * to);
    }
    for (int i = 0; i < 6; ++i) block[2 + i] = std::uint8_t(out >> (8 * i));
  }
}

void mirrorCompressed(FormatKind kind, const std::uint8_t* src, std::uint8_t* dst, std::size_t pitch,
                      std::uint32_t width, std::uint32_t height) {
  const std::uint32_t blockRows = (height + 3) / 4;
  if (height % 4 != 0 && height > 4) {
    // Rows do not line up with blocks: go through RGBA and compress again.
    std::vector<std::uint8_t> rgba = decodeToRgba(kind, src, pitch, width, height);
    std::vector<std::uint8_t> flipped(rgba.size());
    for (std::uint32_t y = 0; y < height; ++y)
      std::memcpy(&flipped[y * width * 4], &rgba[(height - 1 - y) * width * 4], width * 4);
    compressDxtLevel(kind, flipped.data(), width, height, dst);
    return;
  }
  const std::size_t bytes = blockBytes(kind);
  const std::size_t rowBytes = ((width + 3) / 4) * bytes;
  for (std::uint32_t by = 0; by < blockRows; ++by) {
    std::uint8_t* out = dst + (blockRows - 1 - by) * pitch;
    std::memcpy(out, src + by * pitch, rowBytes);
    for (std::size_t x = 0; x < rowBytes; x += bytes) flipBlock(kind, out + x, std::min(height, 4u));
  }
}

}  // namespace

std::vector<PixelFormat> textureFormatList(bool s3tc) {
  std::vector<PixelFormat> list = {formatOf(FormatKind::A8R8G8B8), formatOf(FormatKind::X8R8G8B8),
                                   formatOf(FormatKind::A4R4G4B4), formatOf(FormatKind::A1R5G5B5),
                                   formatOf(FormatKind::R5G6B5),   formatOf(FormatKind::X1R5G5B5)};
  if (s3tc) {
    for (FormatKind k : {FormatKind::Dxt1, FormatKind::Dxt3, FormatKind::Dxt5}) list.push_back(formatOf(k));
  }
  return list;
}

std::vector<PixelFormat> zBufferFormatList() {
  PixelFormat withStencil = zFormat(32, 0xFFFFFF00u);
  withStencil.flags |= DDPF_STENCILBUFFER;
  return {zFormat(16, 0xFFFF), zFormat(24, 0xFFFFFF), zFormat(32, 0xFFFFFFFFu), withStencil};
}

PixelFormat formatOf(FormatKind kind) {
  switch (kind) {
    case FormatKind::A8R8G8B8:
      return rgbFormat(32, 0xFF000000u, 0xFF0000, 0xFF00, 0xFF);
    case FormatKind::X8R8G8B8:
      return rgbFormat(32, 0, 0xFF0000, 0xFF00, 0xFF);
    case FormatKind::A4R4G4B4:
      return rgbFormat(16, 0xF000, 0x0F00, 0x00F0, 0x000F);
    case FormatKind::A1R5G5B5:
      return rgbFormat(16, 0x8000, 0x7C00, 0x03E0, 0x001F);
    case FormatKind::R5G6B5:
      return rgbFormat(16, 0, 0xF800, 0x07E0, 0x001F);
    case FormatKind::X1R5G5B5:
      return rgbFormat(16, 0, 0x7C00, 0x03E0, 0x001F);
    case FormatKind::Dxt1:
      return fourCCFormat(kFourCCDxt1);
    case FormatKind::Dxt3:
      return fourCCFormat(kFourCCDxt3);
    case FormatKind::Dxt5:
      return fourCCFormat(kFourCCDxt5);
    case FormatKind::Z16:
      return zFormat(16, 0xFFFF);
    case FormatKind::Z24:
      return zFormat(24, 0xFFFFFF);
    case FormatKind::Z32:
      return zFormat(32, 0xFFFFFFFFu);
    case FormatKind::Unknown:
      break;
  }
  return PixelFormat{};
}

FormatKind classifyFormat(const PixelFormat& f) {
  if (f.flags & DDPF_FOURCC) {
    if (f.fourCC == kFourCCDxt1) return FormatKind::Dxt1;
    if (f.fourCC == kFourCCDxt3) return FormatKind::Dxt3;
    if (f.fourCC == kFourCCDxt5) return FormatKind::Dxt5;
    return FormatKind::Unknown;
  }
  if (f.flags & DDPF_ZBUFFER) {
    if (f.bitCount == 16) return FormatKind::Z16;
    return f.bitCount == 24 ? FormatKind::Z24 : FormatKind::Z32;
  }
  for (FormatKind k : {FormatKind::A8R8G8B8, FormatKind::X8R8G8B8, FormatKind::A4R4G4B4, FormatKind::A1R5G5B5,
                       FormatKind::R5G6B5, FormatKind::X1R5G5B5}) {
    const PixelFormat g = formatOf(k);
    const std::uint32_t alpha = (f.flags & DDPF_ALPHAPIXELS) ? f.alphaMask : 0;
    if (f.bitCount == g.bitCount && f.redMask == g.redMask && f.greenMask == g.greenMask && f.blueMask == g.blueMask &&
        alpha == g.alphaMask)
      return k;
  }
  return FormatKind::Unknown;
}

bool isCompressed(FormatKind kind) {
  return kind == FormatKind::Dxt1 || kind == FormatKind::Dxt3 || kind == FormatKind::Dxt5;
}

std::size_t formatPitch(FormatKind kind, std::uint32_t width) {
  if (isCompressed(kind)) return ((width + 3) / 4) * blockBytes(kind);
  switch (kind) {
    case FormatKind::A8R8G8B8:
    case FormatKind::X8R8G8B8:
    case FormatKind::Z24:
    case FormatKind::Z32:
      return std::size_t(width) * 4;
    default:
      return std::size_t(width) * 2;
  }
}

std::size_t formatLevelSize(FormatKind kind, std::uint32_t width, std::uint32_t height) {
  const std::uint32_t rows = isCompressed(kind) ? (height + 3) / 4 : height;
  return formatPitch(kind, width) * rows;
}

std::vector<std::uint8_t> decodeToRgba(FormatKind kind, const std::uint8_t* source, std::size_t pitch,
                                       std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
  if (isCompressed(kind)) {
    decompressDxtLevel(kind, source, width, height, rgba.data());
    return rgba;
  }
  const std::size_t bpp = formatPitch(kind, 1);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      decodePixel(kind, source + y * pitch + x * bpp, &rgba[(std::size_t(y) * width + x) * 4]);
  return rgba;
}

bool encodeFromRgba(FormatKind kind, const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height,
                    std::uint8_t* destination, std::size_t pitch) {
  if (isCompressed(kind) || kind == FormatKind::Unknown || kind >= FormatKind::Z16) return false;
  const std::size_t bpp = formatPitch(kind, 1);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      encodePixel(kind, rgba + (std::size_t(y) * width + x) * 4, destination + y * pitch + x * bpp);
  return true;
}

void copyMirrorUpDown(FormatKind kind, const std::uint8_t* source, std::uint8_t* destination, std::size_t pitch,
                      std::uint32_t width, std::uint32_t height) {
  if (isCompressed(kind)) {
    mirrorCompressed(kind, source, destination, pitch, width, height);
    return;
  }
  const std::size_t rowBytes = formatPitch(kind, width);
  for (std::uint32_t y = 0; y < height; ++y)
    std::memcpy(destination + (height - 1 - y) * pitch, source + y * pitch, rowBytes);
}

}  // namespace wavenel
