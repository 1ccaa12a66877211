// The texture store's loaders: a DDS image copied level by level, or a
// picture (PNG, JPEG, Windows bitmap) drawn into a power-of-two surface.

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/bitmap.h"
#include "platform/paths.h"
#include "scene/dds_file.h"
#include "image/image_decoders.h"
#include "image/image_source.h"
#include "scene/scene_device.h"
#include "scene/texture_loaders.h"

namespace wavenel {
namespace {

constexpr std::uint32_t kNextLevelCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;  // 0x401008
constexpr std::uint32_t kPictureCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;             // 0x1800

const ResourceModule& moduleOf(const TextureEntry& e) {
  static const ResourceModule program = ResourceModule::program();
  return e.module ? *e.module : program;
}

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(pathFromUtf8(path), std::ios::binary);  // UTF-8 names, wide on Windows
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The DDS bytes from the module's RCDATA (magic not compared), else the
// loose file (magic compared).
std::optional<std::vector<std::uint8_t>> ddsBytes(const TextureEntry& e) {
  if (auto resource = moduleOf(e).find("RCDATA", e.name); resource && resource->size() >= kDdsDataOffset)
    return std::vector<std::uint8_t>(resource->begin(), resource->end());
  std::vector<std::uint8_t> file = readFile("./" + e.name);
  if (file.size() < kDdsDataOffset || std::memcmp(file.data(), "DDS ", 4) != 0) return std::nullopt;
  return file;
}

// Copies the levels' data into the staging chain; false when a level of
// the surface is not the one the header announced.
bool fillLevels(RenderSurface& staging, const SurfaceDesc& header, std::span<const std::uint8_t> data) {
  RenderSurface level = staging;
  std::size_t offset = 0;
  for (std::uint32_t index = 0; level; ++index) {
    const std::optional<std::size_t> bytes = ddsLevelBytes(header, index);
    SurfaceDesc locked;
    if (!bytes || level.lock(locked, DDLOCK_WAIT) < 0) return false;
    auto* out = static_cast<std::uint8_t*>(locked.surface);
    bool fits = offset + *bytes <= data.size();
    if (fits && (locked.flags & DDSD_LINEARSIZE)) {
      fits = std::size_t(locked.pitch) == *bytes;
      if (fits) std::memcpy(out, data.data() + offset, *bytes);
    } else if (fits) {
      const std::size_t row = std::size_t(locked.width) * header.pixelFormat.bitCount / 8;
      fits = row * locked.height == *bytes && row <= std::size_t(locked.pitch);
      for (std::uint32_t y = 0; fits && y < locked.height; ++y)
        std::memcpy(out + y * std::size_t(locked.pitch), data.data() + offset + y * row, row);
    }
    level.unlock();
    if (!fits) return false;
    offset += *bytes;
    RenderSurface next;
    level.getAttachedSurface(SurfaceCaps{kNextLevelCaps}, next);
    level = next;
  }
  return true;
}

// A Windows bitmap (file or resource form) of 24 or 32 uncompressed bits.
std::optional<Bitmap> decodeBmp(std::span<const std::uint8_t> b) {
  std::size_t base = 0;
  if (b.size() >= 14 && b[0] == 'B' && b[1] == 'M') base = 14;
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
    return v;
  };
  const std::uint32_t headerSize = u32(base);
  const auto width = static_cast<std::int32_t>(u32(base + 4));
  const auto rawHeight = static_cast<std::int32_t>(u32(base + 8));
  const std::uint32_t bitsAndPlanes = u32(base + 12), compression = u32(base + 16);
  const std::uint32_t bpp = bitsAndPlanes >> 16;
  if (headerSize < 40 || width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN || compression != 0 ||
      (bpp != 24 && bpp != 32) || !withinImageLimits(std::uint32_t(width), std::uint32_t(std::abs(rawHeight))))
    return std::nullopt;
  const std::int32_t height = std::abs(rawHeight);
  const std::size_t rowBytes = alignRow(std::size_t(width) * bpp / 8);
  const std::size_t pixels = base ? u32(10) : base + headerSize;
  if (pixels > b.size() || (b.size() - pixels) / rowBytes < std::size_t(height)) return std::nullopt;
  Bitmap out(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    const std::int32_t stored = rawHeight > 0 ? height - 1 - y : y;  // bottom-up unless the height is negative
    const std::uint8_t* row = b.data() + pixels + std::size_t(stored) * rowBytes;
    for (std::int32_t x = 0; x < width; ++x) {
      const std::uint8_t* p = row + std::size_t(x) * (bpp / 8);
      out.setPixel(x, y, argb(255, p[2], p[1], p[0]));
    }
  }
  return out;
}

std::optional<Bitmap> loadBitmapPicture(const TextureEntry& e, Status& status) {
  status = DDERR_NOTFOUND;
  if (e.name.find('.') == std::string::npos) {
    status = E_NOTIMPL;
    return std::nullopt;
  }
  if (auto resource = moduleOf(e).find("BITMAP", e.name)) return decodeBmp(*resource);
  if (!hasExtension(e.name, {".bmp"})) return std::nullopt;
  const std::vector<std::uint8_t> file = readFile("./" + e.name);
  return decodeBmp(file);
}

std::optional<Bitmap> loadPicture(const TextureEntry& e, int kind, Status& status) {
  std::optional<Bitmap> bitmap;
  status = DDERR_NOTFOUND;
  if (kind == 0) loadPngBitmap(moduleOf(e), e.name, bitmap);
  else if (kind == 1) loadJpegBitmap(moduleOf(e), e.name, bitmap);
  else bitmap = loadBitmapPicture(e, status);
  if (bitmap && bitmap->empty()) bitmap.reset();
  return bitmap;
}

// Draws the bitmap unscaled into the surface's top-left corner; the rest
// keeps the surface's initial black.
void drawBitmap(RenderSurface& surface, const Bitmap& bitmap) {
  surface.restore();
  SurfaceDesc d;
  if (surface.lock(d, DDLOCK_WAIT | DDLOCK_WRITEONLY) < 0) return;
  const int bytes = int(d.pixelFormat.bitCount / 8);
  const int w = std::min(bitmap.width(), int(d.width)), h = std::min(bitmap.height(), int(d.height));
  for (int y = 0; y < h; ++y) {
    auto* row = static_cast<std::uint8_t*>(d.surface) + std::size_t(y) * std::size_t(d.pitch);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = bitmap.pixel(x, y);
      if (bytes == 4) {
        const std::uint32_t v = p | 0xFF000000u;
        std::memcpy(row + x * 4, &v, 4);
      } else if (bytes == 2) {
        const auto v = std::uint16_t(((p >> 19) & 0x1F) << 11 | ((p >> 10) & 0x3F) << 5 | ((p >> 3) & 0x1F));
        std::memcpy(row + x * 2, &v, 2);
      }
    }
  }
  surface.unlock();
}

}  // namespace

Status loadDdsTexture(TextureEntry& entry, TextureFormatTable& table) {
  if (!sceneDevice()) return E_FAIL;
  std::optional<std::vector<std::uint8_t>> bytes = ddsBytes(entry);
  if (!bytes) return E_FAIL;
  const std::span<const std::uint8_t> all(*bytes);
  SurfaceDesc desc = parseDdsHeader(all.subspan<4, kDdsHeaderBytes>());
  const std::span<const std::uint8_t> data = all.subspan(kDdsDataOffset);
  // A header that announces more than its data holds is refused.
  if (!ddsDataMatches(desc, data.size())) return E_FAIL;
  desc.caps.caps |= DDSCAPS_SYSTEMMEMORY;
  desc.flags &= ~(DDSD_PITCH | DDSD_LINEARSIZE);
  desc.flags |= DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  RenderSurface staging;
  if (Status s = sceneDevice().system->createSurface(desc, staging); s < 0) return s;
  if (!fillLevels(staging, desc, data)) {
    staging.release();
    return E_FAIL;
  }
  fillTextureFormatTable(table);
  PixelFormat chosen;
  if (!chooseTextureFormat(table, desc.pixelFormat, chosen)) {
    staging.release();
    return E_FAIL;
  }
  desc.pixelFormat = chosen;
  return createDeviceTexture(desc, staging, entry);
}

Status loadPictureTexture(TextureEntry& entry, int kind, TextureFormatTable& table) {
  if (!sceneDevice()) return E_FAIL;
  Status status = DDERR_NOTFOUND;
  std::optional<Bitmap> bitmap = loadPicture(entry, kind, status);
  if (!bitmap) return status;
  SurfaceDesc desc = makeSurfaceDesc(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH, kPictureCaps);
  pictureTextureSize(bitmap->width(), bitmap->height(), desc.width, desc.height);
  RenderSurface staging;
  if (sceneDevice().system->createSurface(desc, staging) < 0) {
    desc.caps.caps = DDSCAPS_OFFSCREENPLAIN;
    if (Status s = sceneDevice().system->createSurface(desc, staging); s < 0) return s;
  }
  drawBitmap(staging, *bitmap);
  fillTextureFormatTable(table);
  SurfaceDesc made;
  staging.getSurfaceDesc(made);
  desc.pixelFormat = made.pixelFormat;  // the display's format
  desc.flags |= DDSD_PIXELFORMAT;
  desc.caps.caps |= DDSCAPS_TEXTURE;
  if (sceneDevice()) sceneDevice().device->setRenderState(RenderState::SrcBlend, D3DBLEND_SRCALPHA);
  return createDeviceTexture(desc, staging, entry);
}

Status createDeviceTexture(const SurfaceDesc& stagingDesc, RenderSurface& staging, TextureEntry& entry) {
  SurfaceDesc desc = stagingDesc;
  if (sceneDevice().hardware) {
    desc.caps.caps2 |= DDSCAPS2_TEXTUREMANAGE;
    desc.caps.caps &= ~DDSCAPS_SYSTEMMEMORY;
  }
  Status status = sceneDevice().system->createSurface(desc, entry.surface);
  RenderSurface from = staging, to = entry.surface;
  while (status >= 0) {
    status = to.blt(nullptr, from, nullptr, DDBLT_DDFX, DDBLTFX_MIRRORUPDOWN);
    if (status < 0) break;
    RenderSurface nextFrom, nextTo;
    if (from.getAttachedSurface(SurfaceCaps{kNextLevelCaps}, nextFrom) < 0) break;
    status = to.getAttachedSurface(SurfaceCaps{kNextLevelCaps}, nextTo);
    from = nextFrom;
    to = nextTo;
  }
  from.release();
  to.release();
  staging.release();
  if (status < 0) entry.surface.release();
  return status;
}

}  // namespace wavenel
