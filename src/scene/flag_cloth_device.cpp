#include "scene/flag_cloth_device.h"

#include <cstring>

#include "scene/scene_device.h"
#include "scene/scene_state.h"

namespace wavenel {
namespace {

PrimitiveType deviceType(PrimitiveGroupType t) {
  switch (t) {
    case PrimitiveGroupType::List: return PrimitiveType::TriangleList;
    case PrimitiveGroupType::Strip: return PrimitiveType::TriangleStrip;
    case PrimitiveGroupType::Fan: return PrimitiveType::TriangleFan;
  }
  return PrimitiveType::TriangleList;
}

// The first format with the highest score, once per release.
bool chooseTileFormat(TileSet& tiles) {
  if (tiles.formatScore != 0) return true;
  TextureFormatTable& table = textureStore().formatTable();
  fillTextureFormatTable(table);
  const int best = choosePixelFormat(table.formats);
  if (best < 0) return false;
  tiles.format = table.formats[std::size_t(best)];
  tiles.formatScore = scorePixelFormat(tiles.format);
  return true;
}

}  // namespace

void FlagClothDevice::followCloth() {
  if (generation_ == cloth_.textureGeneration && tiles_.size() == cloth_.tiles.tiles.size()) return;
  // A new picture's tiles mostly have the old ones' sizes: those textures
  // are filled anew rather than made again.
  for (RenderSurface& t : tiles_)
    if (t) spare_.push_back(std::move(t));
  lightMap_.release();
  tiles_.assign(cloth_.tiles.tiles.size(), RenderSurface{});
  generation_ = cloth_.textureGeneration;
}

void FlagClothDevice::releaseTileTextures() {
  cloth_.releaseTileTextures();
  for (RenderSurface& t : tiles_) t.release();
  spare_.clear();
  lightMap_.release();
}

RenderSurface FlagClothDevice::createTexture(const TextureTile& tile) {
  SurfaceDesc d = makeSurfaceDesc(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_TEXTURESTAGE,
                                  DDSCAPS_TEXTURE);  // flags 0x101007
  d.width = std::uint32_t(tile.width);
  d.height = std::uint32_t(tile.height);
  d.pixelFormat = cloth_.tiles.format;
  RenderSurface texture;
  if (sceneDevice().system->createSurface(d, texture) < 0) return {};
  return texture;
}

RenderSurface FlagClothDevice::takeTexture(const TextureTile& tile) {
  for (auto it = spare_.begin(); it != spare_.end(); ++it) {
    SurfaceDesc d;
    if (it->isLost() || it->getSurfaceDesc(d) < 0) continue;
    const bool fits = d.width == std::uint32_t(tile.width) && d.height == std::uint32_t(tile.height);
    if (fits && d.pixelFormat == tile.format) {
      RenderSurface texture = std::move(*it);
      spare_.erase(it);
      return texture;
    }
  }
  return createTexture(tile);
}

void FlagClothDevice::fill(RenderSurface& texture, const TextureTile& tile, const std::vector<std::uint32_t>& pixels,
                           int width, int height) {
  SurfaceDesc d;
  if (texture.lock(d, DDLOCK_WAIT | DDLOCK_WRITEONLY) < 0) return;
  // The locked surface's own format decides the conversion.
  const PixelFormat& f = d.pixelFormat;
  const int score = scorePixelFormat(f);
  const TexelSource source{pixels, width, height, tile.sourceX, tile.sourceY, int(d.width), int(d.height)};
  const std::size_t bytes = std::size_t(d.pitch) * d.height;
  fillTexels(source, score, std::span<std::byte>(static_cast<std::byte*>(d.surface), bytes), std::size_t(d.pitch));
  texture.unlock();
}

bool FlagClothDevice::restoreTileTextures(bool force) {
  followCloth();
  if (!sceneDevice() || !chooseTileFormat(cloth_.tiles)) return false;
  if (!cloth_.lightMapPixels.empty()) {
    TextureTile& record = cloth_.lightMapTexture;
    bool made = false;
    if (!lightMap_) {
      record.format = cloth_.tiles.format;
      lightMap_ = createTexture(record);
      made = bool(lightMap_);
    }
    if (lightMap_ && (made || force)) fill(lightMap_, record, cloth_.lightMapPixels, kLightMapSize, kLightMapSize);
  }
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    TextureTile& tile = cloth_.tiles.tiles[i];
    bool made = false;
    if (!tiles_[i]) {
      tile.format = cloth_.tiles.format;
      tiles_[i] = takeTexture(tile);
      made = bool(tiles_[i]);
    }
    if (tiles_[i] && (made || force)) fill(tiles_[i], tile, cloth_.image.pixels, cloth_.image.width, cloth_.image.height);
  }
  spare_.clear();
  return true;
}

void FlagClothDevice::draw(RenderMaterial& material, bool wireframe) {
  if (!sceneDevice() || !restoreTileTextures(false) || cloth_.mesh.empty() || cloth_.tiles.stream.empty()) return;
  RenderDevice& device = *sceneDevice().device;
  material.setMaterial(clothMaterial(sceneState(), wireframe));
  std::uint32_t handle = 0;
  material.getHandle(device, handle);
  device.setLightState(LightState::Material, handle);
  device.setTexture(0, RenderSurface{});
  const TileSet& t = cloth_.tiles;
  if (wireframe) {
    if (cloth_.normalsDisplay <= 0 && !t.wireframe.empty())
      device.drawIndexedPrimitive(PrimitiveType::LineList, kClothVertexFormat, t.drawVertices.data(),
                                  std::uint32_t(t.drawVertices.size()), t.wireframe.data(),
                                  std::uint32_t(t.wireframe.size()), 0);
  } else {
    drawTiles();
  }
  if (cloth_.normalsDisplay > 0) drawNormals();
}

void FlagClothDevice::drawTiles() {
  RenderDevice& device = *sceneDevice().device;
  const TileSet& t = cloth_.tiles;
  const std::vector<TileBlock> blocks = tileBlocks(t.stream);
  const bool secondStage = sceneDevice().twoTextureStages && lightMap_;
  for (std::size_t i = 0; i < blocks.size() && i < tiles_.size(); ++i) {
    const TileBlock& b = blocks[i];
    if (secondStage) {
      device.setTextureStageState(1, TextureStageState::TexCoordIndex, 1);
      device.setTextureStageState(1, TextureStageState::ColorArg1, D3DTA_TEXTURE);
      device.setTextureStageState(1, TextureStageState::ColorArg2, D3DTA_CURRENT);
      device.setTextureStageState(1, TextureStageState::ColorOp, D3DTOP_MODULATE);
      device.setTextureStageState(1, TextureStageState::AlphaArg1, D3DTA_TEXTURE);
      device.setTextureStageState(1, TextureStageState::AlphaArg2, D3DTA_CURRENT);
      device.setTextureStageState(1, TextureStageState::AlphaOp, D3DTOP_DISABLE);
      device.setTexture(1, lightMap_);
    }
    device.setTexture(0, tiles_[i]);
    const ClothVertex* vertices = t.drawVertices.data() + b.firstVertex;
    if (t.stripsMode && i < t.strips.size()) {
      for (const PrimitiveGroup& g : t.strips[i])
        device.drawIndexedPrimitive(deviceType(g.type), kClothVertexFormat, vertices, b.vertexCount, g.indices.data(),
                                    std::uint32_t(g.indices.size()), 0);
    } else {
      device.drawIndexedPrimitive(PrimitiveType::TriangleList, kClothVertexFormat, vertices, b.vertexCount,
                                  b.indices.data(), std::uint32_t(b.indices.size()), 0);
    }
    if (secondStage) {
      device.setTextureStageState(1, TextureStageState::TexCoordIndex, 0);
      device.setTextureStageState(1, TextureStageState::ColorOp, D3DTOP_DISABLE);
      device.setTextureStageState(1, TextureStageState::AlphaOp, D3DTOP_DISABLE);
    }
  }
}

// Each normal as a line 0.6 long from its vertex.
void FlagClothDevice::drawNormals() {
  RenderDevice& device = *sceneDevice().device;
  device.setTexture(0, RenderSurface{});
  ClothMesh& m = cloth_.mesh;
  const std::uint32_t n = m.vertexCount;
  if (m.vertices.size() < 2 * std::size_t(n) || m.normalLines.size() < 2 * std::size_t(n)) return;
  for (std::uint32_t v = 0; v < n; ++v) {
    const ClothVertexLink& link = m.links[v];
    const ClothVertex& from = link.copyCount > 0 ? cloth_.tiles.drawVertices[link.copies[0]] : m.vertices[v];
    m.vertices[v] = from;
    ClothVertex tip = from;
    tip.x += 0.6f * from.nx, tip.y += 0.6f * from.ny, tip.z += 0.6f * from.nz;
    m.vertices[n + v] = tip;
  }
  device.drawIndexedPrimitive(PrimitiveType::LineList, kClothVertexFormat, m.vertices.data(), 2 * n,
                              m.normalLines.data(), 2 * n, 0);
}

}  // namespace wavenel
