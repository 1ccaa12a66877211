#pragma once
// The object that turns an image into a textured cloth: the waving flag
// (its grid follows the cloth simulation) or the flat sky backdrop. It owns
// the image, the grid, the texture tiles and the optional second texture
// stage (the computed light map or a loaded spectrum picture).

#include <cstdint>
#include <future>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "flag/cloth_mesh.h"
#include "flag/cloth_simulation.h"
#include "flag/texture_tiles.h"
#include "flag/vector_math.h"
#include "platform/status.h"

namespace wavenel {

inline constexpr int kLightMapSize = 256;  // texels per side of the second texture stage

// An image as 32-bit words (A in bits 24-31, R 16-23, G 8-15, B 0-7),
// bottom row first, no padding.
struct FlagImage {
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0;  // pixels

  bool empty() const { return pixels.empty(); }
};

class FlagCloth {
 public:
  // The flag's grid follows cloth (kept by reference); the backdrop's never moves.
  explicit FlagCloth(bool isFlag, ClothSimulation& cloth = clothSimulation());
  virtual ~FlagCloth() = default;
  FlagCloth(const FlagCloth&) = delete;
  FlagCloth& operator=(const FlagCloth&) = delete;

  // Grid.
  void buildGrid(int baseColumns, int baseRows);
  // Rebuilds only when the size differs from the current base grid.
  void setGridSize(int baseColumns, int baseRows);
  // Level below 0 counts as 0 and is lowered to the vertex budget; rebuilds.
  void setSubdivision(int level);
  // Flag only: n = trunc(15 aspect + 0.5) + 4 simulation columns (6 to 60),
  // grid of n - 4 by 15.
  void fitGridToImage();

  // Tiles of tileSize texels over the image; an image whose triangles would
  // span more than half a tile is halved until they fit.
  bool buildTiles(int tileSize);
  void releaseTiles();
  void setStrips(bool on);
  // Forgets the chosen texture format and invalidates every device texture.
  void releaseTileTextures();

  // Decodes name (JPEG loader, then PNG loader) and shows it; false, with
  // nothing changed, when neither loader takes it.
  bool loadImage(const std::string& name);
  // Shows an image already decoded under name: spectrum choice, soft
  // edges, world size, grid and tiles.
  void showImage(const std::string& name, FlagImage image);

  // On: the computed 256 x 256 light map (spectrum off). Off: no second map.
  void setLightMap(bool on);
  void setSpectrumMap(bool on);
  // Loads name as the second map (resampled to 256 x 256 when it has another
  // size); false with nothing changed when it cannot be decoded. No name:
  // no second map, both modes off.
  bool loadSecondMap(const std::optional<std::string>& name);

  // The flat plane distance units along the view, 2 distance fov wide and
  // 2 distance fov aspect high, facing the camera.
  void placeAsBackdrop(Vector3 eye, Vector3 target, float fov, float aspect, float distance);

  // The flag's grid follows the cloth's nodes.
  Status updateClothVertices();

  bool isFlag() const { return isFlag_; }
  float worldWidth() const { return mesh.width; }    // world units
  float worldHeight() const { return mesh.height; }  // world units

  ClothMesh mesh;  // grid, origin, world size
  FlagImage image;
  bool lightMapMode = false, spectrumMapMode = false;
  float normalsDisplay = 0;     // 0 or 1
  bool meshNormalMode = false;  // normals from the grid's triangles
  TileSet tiles;
  TextureTile lightMapTexture{0, 0, kLightMapSize, kLightMapSize, {}};
  std::vector<std::uint32_t> lightMapPixels;  // 256 x 256 words, or empty
  Vector3 lightDirection{0, 0, 1};
  // Grows whenever the device textures made from this object became stale
  // (new image, released textures, a changed second map).
  std::uint32_t textureGeneration = 0;

 private:
  void releaseSecondMap();

  bool isFlag_;
  ClothSimulation* cloth_;  // not owned
};

// Softens the border of an opaque image (alpha 255 only): 64 then 128 on
// the bottom and hoist edges, 64, 64, 128 on the top and fly edges. Images
// smaller than 3 x 3 stay as they are.
void softenEdges(std::span<std::uint32_t> pixels, int width, int height);

// The 256 x 256 light map for light direction l: texel (x, y) is lit as the
// point (d, c) of a unit hemisphere facing -z, d and c from -1 to 1.
std::vector<std::uint32_t> computeLightMap(Vector3 light);

// Decodes name with the JPEG loader (a name ending in .jpg, .jpe or .jpeg)
// or the PNG loader (.png, .ping); none when the loader refuses it.
std::optional<FlagImage> decodeFlagImage(const std::string& name);
// The same decode on a thread of its own, once the picture has been found
// (and an archive file's bytes read) here; the result waits in the future.
std::future<std::optional<FlagImage>> decodeFlagImageAway(const std::string& name);

}  // namespace wavenel
