#include "scene/texture_store.h"

#include <algorithm>
#include <bit>

#include "scene/scene_device.h"
#include "scene/texture_loaders.h"
#include "settings/settings.h"

namespace wavenel {
namespace {

std::string cutName(std::string_view name) { return std::string(name.substr(0, kTextureNameChars)); }

void releaseEntry(TextureEntry& e) {
  e.texture.release();
  e.surface.release();
}

int bits(std::uint32_t mask) { return std::popcount(mask); }

// The RGB search: the first format with exactly the wanted alpha bits,
// else the one with the most alpha bits.
const PixelFormat* searchRgb(const TextureFormatTable& table, int wantedAlpha) {
  const PixelFormat* candidate = nullptr;
  int best = -1;
  for (const PixelFormat& f : table.formats) {
    if ((f.flags & DDPF_ALPHAPREMULT) || bits(f.redMask) < 4 || bits(f.greenMask) < 4 || bits(f.blueMask) < 4)
      continue;
    const int alpha = bits(f.alphaMask);
    if (alpha == wantedAlpha) return &f;
    if (alpha > best) candidate = &f, best = alpha;
  }
  return candidate;
}

const PixelFormat* sameFourCC(const TextureFormatTable& table, std::uint32_t fourCC) {
  for (const PixelFormat& f : table.formats)
    if (f.fourCC == fourCC) return &f;
  return nullptr;
}

const PixelFormat* pickFormat(const TextureFormatTable& table, const PixelFormat& source) {
  const bool noCompressed = settings().noCompressedTextures;
  const std::uint32_t fourCC = source.fourCC;
  if (fourCC == kFourCCDxt1 || fourCC == kFourCCDxt3 || fourCC == kFourCCDxt5) {
    const int wantedAlpha = fourCC == kFourCCDxt1 ? 1 : fourCC == kFourCCDxt3 ? 4 : 8;
    if (!noCompressed)
      if (const PixelFormat* f = sameFourCC(table, fourCC)) return f;
    return searchRgb(table, wantedAlpha);
  }
  if (fourCC != 0) return noCompressed ? nullptr : sameFourCC(table, fourCC);
  for (const PixelFormat& f : table.formats) {
    if (f.fourCC == 0 && bits(f.alphaMask) == bits(source.alphaMask) && bits(f.redMask) == bits(source.redMask) &&
        bits(f.greenMask) == bits(source.greenMask) && bits(f.blueMask) == bits(source.blueMask))
      return &f;
  }
  return nullptr;
}

}  // namespace

TextureStore& textureStore() {
  static TextureStore store;
  return store;
}

void fillTextureFormatTable(TextureFormatTable& table) {
  if (table.filled || !sceneDevice()) return;
  std::vector<PixelFormat> formats;
  if (sceneDevice().device->enumTextureFormats(formats) < 0) return;
  if (formats.size() > kMaxTextureFormats) formats.resize(kMaxTextureFormats);
  table.formats = std::move(formats);
  table.filled = true;
}

bool chooseTextureFormat(const TextureFormatTable& table, const PixelFormat& source, PixelFormat& chosen) {
  const PixelFormat* f = pickFormat(table, source);
  if (!f) return false;
  chosen = *f;
  if (sceneDevice())
    sceneDevice().device->setRenderState(RenderState::SrcBlend,
                                         (f->flags & DDPF_ALPHAPREMULT) ? D3DBLEND_ONE : D3DBLEND_SRCALPHA);
  return true;
}

void pictureTextureSize(std::int32_t width, std::int32_t height, std::uint32_t& tw, std::uint32_t& th) {
  auto side = [](std::int32_t n) {
    std::uint32_t s = 2;
    while (s < kMaxPictureSide && std::int64_t(s) < n) s *= 2;
    return s;
  };
  tw = side(width);
  th = side(height);
  if (height > std::int32_t(kMaxPictureSide)) tw = th = kMaxPictureSide;
  if (width > std::int32_t(kMaxPictureSide)) tw = kMaxPictureSide;
}

Status TextureStore::addTexture(std::string_view name, const ResourceModule* module) {
  if (name.empty()) return kNoTextureName;
  if (findTexture(name)) return S_OK;
  entries_.push_front(TextureEntry{cutName(name), module ? std::optional<ResourceModule>(*module) : std::nullopt, {}, {}});
  TextureEntry& entry = entries_.front();
  if (loadTextureImage(entry) < 0) {
    entries_.pop_front();
    return E_FAIL;
  }
  entry.texture = entry.surface;
  return entry.texture ? S_OK : E_FAIL;
}

TextureEntry* TextureStore::findTexture(std::string_view name) {
  const std::string_view key = name.substr(0, kTextureNameChars);
  for (TextureEntry& e : entries_)
    if (equalsIgnoringCase(e.name, key)) return &e;
  return nullptr;
}

RenderSurface TextureStore::getTexture(std::string_view name) {
  TextureEntry* e = findTexture(name);
  return e ? e->texture : RenderSurface{};
}

Status TextureStore::removeTexture(std::string_view name) {
  const std::string_view key = name.substr(0, kTextureNameChars);
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const TextureEntry& e) { return equalsIgnoringCase(e.name, key); });
  if (it != entries_.end()) {
    releaseEntry(*it);
    entries_.erase(it);
  }
  return S_OK;
}

Status TextureStore::releaseTextures() {
  for (TextureEntry& e : entries_) releaseEntry(e);
  for (TileTextureOwner* owner : owners_)
    if (owner) owner->releaseTileTextures();
  return S_OK;
}

Status TextureStore::restoreTextures() {
  for (TextureEntry& e : entries_) {
    if (loadTextureImage(e) < 0) return E_FAIL;
    e.texture = e.surface;
  }
  for (TileTextureOwner* owner : owners_)
    if (owner) owner->restoreTileTextures(true);
  return S_OK;
}

void TextureStore::clear() {
  for (TextureEntry& e : entries_) releaseEntry(e);
  entries_.clear();
}

void TextureStore::setClothOwners(TileTextureOwner* flag, TileTextureOwner* backdrop) { owners_ = {flag, backdrop}; }

Status TextureStore::loadTextureImage(TextureEntry& entry) {
  releaseEntry(entry);
  if (loadDdsTexture(entry, formats_) >= 0) return S_OK;
  for (int kind = 0; kind < 3; ++kind)
    if (loadPictureTexture(entry, kind, formats_) >= 0) return S_OK;
  return E_NOTIMPL;
}

}  // namespace wavenel
