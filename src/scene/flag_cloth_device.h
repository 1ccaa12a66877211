#pragma once
// The device half of a flag-cloth object: one texture per tile in the best
// pixel format the device offers, the second-stage texture, their upkeep
// across device loss, and the object's draw call.

#include <cstdint>
#include <vector>

#include "flag/flag_cloth.h"
#include "platform/render_system.h"
#include "scene/texture_store.h"

namespace wavenel {

class FlagClothDevice final : public TileTextureOwner {
 public:
  explicit FlagClothDevice(FlagCloth& cloth) : cloth_(cloth) {}
  ~FlagClothDevice() override { releaseTileTextures(); }
  FlagClothDevice(const FlagClothDevice&) = delete;
  FlagClothDevice& operator=(const FlagClothDevice&) = delete;

  // Chooses the format (once per release), makes the missing textures and
  // fills them from the image; with force every texture is refilled. False
  // when the device offers no usable format.
  bool restoreTileTextures(bool force) override;
  // The format is chosen again next time; every texture goes.
  void releaseTileTextures() override;

  // Draws the cloth with the shared material: tiles (with the second
  // stage where the device can), or the wireframe, and the normals.
  void draw(RenderMaterial& material, bool wireframe);

  FlagCloth& cloth() { return cloth_; }

 private:
  void followCloth();
  RenderSurface createTexture(const TextureTile& tile);
  // A spare texture of the tile's size and format, else a new one.
  RenderSurface takeTexture(const TextureTile& tile);
  void fill(RenderSurface& texture, const TextureTile& tile, const std::vector<std::uint32_t>& pixels, int width,
            int height);
  void drawTiles();
  void drawNormals();

  FlagCloth& cloth_;
  std::vector<RenderSurface> tiles_;  // one per tile record
  std::vector<RenderSurface> spare_;  // the last picture's textures, until the new tiles have theirs
  RenderSurface lightMap_;
  std::uint32_t generation_ = ~0u;  // the cloth's texture generation the textures were made for
};

}  // namespace wavenel
