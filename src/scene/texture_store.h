#pragma once
// The program's named textures: cloud sprites, the flagpole's texture and
// any other texture the scene or a mesh asks for by file name. A texture is
// loaded once under its name (a DDS image, else a PNG, JPEG or bitmap
// picture), copied upside down into a device texture, and fetched by name
// every frame. When the device objects go, the store releases every
// texture and later makes them again from their sources.

#include <array>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resource_module.h"
#include "platform/render_system.h"

namespace wavenel {

inline constexpr std::size_t kTextureNameChars = 79;  // longer names are cut
inline constexpr std::size_t kMaxTextureFormats = 100;
inline constexpr Status kNoTextureName = -6;
inline constexpr std::uint32_t kMaxPictureSide = 1024;  // texels

struct TextureEntry {
  std::string name;
  std::optional<ResourceModule> module;  // none: the program's resources
  RenderSurface surface;                 // the device texture, or none
  RenderSurface texture;                 // the same surface as a texture, or none
};

// The device's texture pixel formats, in its order, read once per run.
struct TextureFormatTable {
  std::vector<PixelFormat> formats;  // at most kMaxTextureFormats
  bool filled = false;
};

// What owns textures made outside the store (the two flag-cloth objects):
// released and restored together with the store's own.
class TileTextureOwner {
 public:
  virtual ~TileTextureOwner() = default;
  virtual void releaseTileTextures() = 0;
  virtual bool restoreTileTextures(bool force) = 0;
};

class TextureStore {
 public:
  // 0 when loaded or already present (names compared without case);
  // kNoTextureName for an empty name; E_FAIL, leaving no entry, when no
  // source could be loaded.
  Status addTexture(std::string_view name, const ResourceModule* module = nullptr);
  TextureEntry* findTexture(std::string_view name);
  // The entry's texture; empty when there is none.
  RenderSurface getTexture(std::string_view name);
  Status removeTexture(std::string_view name);
  // Device textures go; the entries stay. The cloth owners release theirs.
  Status releaseTextures();
  // Every entry loaded again, front to back; E_FAIL at the first failure.
  // Then the cloth owners re-create and refill theirs.
  Status restoreTextures();
  // Releases and frees every entry (program exit).
  void clear();

  void setClothOwners(TileTextureOwner* flag, TileTextureOwner* backdrop);
  std::size_t size() const { return entries_.size(); }
  TextureFormatTable& formatTable() { return formats_; }

  // The loaders, in their order of trial; each leaves surface set on 0.
  Status loadTextureImage(TextureEntry& entry);

 private:
  std::list<TextureEntry> entries_;  // most recent first
  TextureFormatTable formats_;
  std::array<TileTextureOwner*, 2> owners_{};
};

// The process's store.
TextureStore& textureStore();

// Fills the format table from the current device unless it was filled.
void fillTextureFormatTable(TextureFormatTable& table);
// The table format for a DDS source format (NoCompressedTextures keeps
// compressed sources uncompressed); false when none qualifies. Sets the
// device's source blend to suit the choice.
bool chooseTextureFormat(const TextureFormatTable& table, const PixelFormat& source, PixelFormat& chosen);
// The power-of-two texture size for a picture of width x height pixels.
void pictureTextureSize(std::int32_t width, std::int32_t height, std::uint32_t& textureWidth,
                        std::uint32_t& textureHeight);

}  // namespace wavenel
