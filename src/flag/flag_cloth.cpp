#include "flag/flag_cloth.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "flag/cloth_vertices.h"
#include "flag/flag_image.h"
#include "platform/resource_module.h"

namespace wavenel {

namespace {

constexpr int kFlagRows = 15;  // base rows of every flag grid

// The widest flag of the catalogue (28:11 at 6 high): what every view
// keeps in sight with the pole.
constexpr float kWidestCloth = 6.0f * 28.0f / 11.0f;

// World size from the image's shape: 8 high up to an aspect of 1.6, else
// 6; a picture wider than the widest flag (a panorama) keeps its shape on
// a cloth of that width and less height, so that its fly end stays in view.
void setWorldSize(ClothMesh& mesh, int width, int height, bool isFlag) {
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  mesh.height = aspect < 1.6f ? 8.0f : 6.0f;
  mesh.width = aspect * mesh.height;
  if (isFlag && mesh.width > kWidestCloth) {
    mesh.width = kWidestCloth;
    mesh.height = kWidestCloth / aspect;
  }
}

bool isSpectrumFlag(const std::string& name) {
  return equalsIgnoringCase(name, "Bonus-Spectrum.png") || equalsIgnoringCase(name, "Bonus-Strevin.png");
}

}  // namespace

FlagCloth::FlagCloth(bool isFlag, ClothSimulation& cloth) : isFlag_(isFlag), cloth_(&cloth) {
  mesh.level = isFlag ? 1 : 0;
}

void FlagCloth::buildGrid(int baseColumns, int baseRows) {
  releaseTiles();
  buildMesh(mesh, baseColumns, baseRows, isFlag_, trianglePattern());
  if (!image.empty()) buildTiles(kTileSize);
}

void FlagCloth::setGridSize(int baseColumns, int baseRows) {
  if (baseColumns != mesh.baseColumns || baseRows != mesh.baseRows) buildGrid(baseColumns, baseRows);
}

void FlagCloth::setSubdivision(int level) {
  mesh.level = budgetLevel(mesh.baseColumns, mesh.baseRows, level);
  buildGrid(mesh.baseColumns, mesh.baseRows);
}

void FlagCloth::fitGridToImage() {
  if (!isFlag_) return;
  const int n = static_cast<int>(std::trunc(15 / mesh.height * mesh.width + 0.5f)) + kClothHiddenColumns;
  // An image under a tenth as wide as high still gets a grid of two columns.
  cloth_->setColumns(std::clamp(n, 2 + kClothHiddenColumns, kClothMaxColumns));
  buildGrid(cloth_->visibleColumns, kFlagRows);
}

bool FlagCloth::buildTiles(int tileSize) {
  // A triangle wider or taller than half a tile would keep the builder from
  // ending (or give a vertex more than four copies): halve the image along
  // the axis that does not fit until every triangle fits. A one-pixel axis
  // always fits.
  while (!image.empty()) {
    const bool across = !trianglesFitTiles(mesh, image.width, 1, tileSize);
    const bool up = !trianglesFitTiles(mesh, 1, image.height, tileSize);
    if (!across && !up) break;
    image = halveImage(image, across, up);
  }
  ++textureGeneration;
  return wavenel::buildTiles(tiles, mesh, image.width, image.height, tileSize);
}

void FlagCloth::releaseTiles() {
  wavenel::releaseTiles(tiles, mesh);
  ++textureGeneration;
}

void FlagCloth::setStrips(bool on) { wavenel::setStrips(tiles, on); }

void FlagCloth::releaseTileTextures() {
  tiles.formatScore = 0;
  ++textureGeneration;
}

bool FlagCloth::loadImage(const std::string& name) {
  std::optional<FlagImage> decoded = decodeFlagImage(name);
  if (!decoded) return false;
  showImage(name, std::move(*decoded));
  return true;
}

void FlagCloth::showImage(const std::string& name, FlagImage decoded) {
  // The spectrum flags come with their own second map.
  setSpectrumMap(isSpectrumFlag(name));
  // The old picture's tiles and textures go before the new picture is fitted.
  releaseTileTextures();
  image = std::move(decoded);
  if (image.empty() || image.width <= 0 || image.height <= 0) {
    image = {};
    releaseTiles();
    return;
  }
  // A flag's edges are softened; the cloth then takes the picture's shape
  // and tiles (a flag's new grid builds them; the backdrop keeps its grid).
  if (isFlag_) softenEdges(image.pixels, image.width, image.height);
  setWorldSize(mesh, image.width, image.height, isFlag_);
  if (isFlag_) {
    fitGridToImage();
  } else {
    buildTiles(kTileSize);
  }
}

void FlagCloth::placeAsBackdrop(Vector3 eye, Vector3 target, float fov, float aspect, float distance) {
  const Vector3 view = target - eye;
  const float viewLength = length(view);
  if (viewLength <= 0) return;  // no direction to place it in
  const Vector3 u = (1 / viewLength) * view;
  const float halfWidth = distance * fov, halfHeight = distance * fov * aspect;
  mesh.depthScale = 1;
  mesh.origin = {distance * u.x - halfWidth, distance * u.y - halfHeight, distance * u.z};
  mesh.width = 2 * halfWidth;
  mesh.height = 2 * halfHeight;
  // The plane stays parallel to the x-y plane; only its centre follows the view.
  for (std::uint32_t t = 0; t < mesh.vertexCount; ++t) {
    const ClothVertexLink& link = mesh.links[t];
    const Vector3 p = mesh.restPosition(link);
    for (int c = -1; c < link.copyCount; ++c) {
      ClothVertex& v = c < 0 ? mesh.vertices[t] : tiles.drawVertices[link.copies[c]];
      v.x = p.x, v.y = p.y, v.z = p.z;
      v.nx = 0, v.ny = 0, v.nz = -1;
    }
  }
}

Status FlagCloth::updateClothVertices() { return wavenel::updateClothVertices(mesh, tiles, *cloth_, meshNormalMode); }

}  // namespace wavenel
