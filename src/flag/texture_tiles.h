#pragma once
// The tile builder: cuts a grid's image into square texture tiles so that
// an image of any size is drawn from textures of one size. Every triangle
// goes to exactly one tile; each tile gets a range of draw vertices (copies
// of the grid's master vertices with tile-relative texture coordinates) and
// a local index list, all kept in one tile stream. A wireframe line list
// over all tiles and optional triangle strips are built beside it.
//
// Tile stream: per non-empty tile, in tile order, the block
//   index count (a multiple of 3), first vertex, vertex count, local indices...
// and at the end the terminator 0xFFFF.

#include <cstdint>
#include <span>
#include <vector>

#include "flag/cloth_mesh.h"
#include "flag/texture_format.h"

namespace wavenel {

inline constexpr int kTileSize = 256;  // texels
inline constexpr std::uint16_t kTileStreamEnd = 0xFFFF;

// One tile's texture: the image rectangle it shows. The device texture
// made from it belongs to the display side.
struct TextureTile {
  int sourceX = 0, sourceY = 0;  // the image pixel that texel (0, 0) shows
  int width = 0, height = 0;     // texels, both the tile size
  TexturePixelFormat format;     // format of the device texture, once made
};

enum class PrimitiveGroupType { List, Strip, Fan };

// Triangles of one tile as the stripifier hands them back, over the
// tile's local vertex numbering.
struct PrimitiveGroup {
  PrimitiveGroupType type = PrimitiveGroupType::List;
  std::vector<std::uint16_t> indices;
};

// One block of the tile stream.
struct TileBlock {
  std::uint16_t firstVertex = 0;  // first draw vertex of the tile
  std::uint16_t vertexCount = 0;  // draw vertices of the tile, from firstVertex on
  std::span<const std::uint16_t> indices;  // local: draw vertex index - firstVertex
};

struct TileSet {
  std::vector<TextureTile> tiles;  // one per non-empty tile
  int tileSize = kTileSize;        // texels
  std::vector<ClothVertex> drawVertices;
  std::vector<std::uint16_t> stream;     // the tile stream
  std::vector<std::uint16_t> wireframe;  // pairs of draw vertex indices
  std::vector<std::vector<PrimitiveGroup>> strips;  // per tile, when built
  bool stripsMode = false;
  TexturePixelFormat format;  // chosen for the tile textures
  int formatScore = 0;        // 0 = not chosen yet

  bool empty() const { return tiles.empty(); }
};

// The blocks of a tile stream, in order; stops at the terminator or at a
// block that runs past the stream's end.
std::vector<TileBlock> tileBlocks(std::span<const std::uint16_t> stream);

// Whether every triangle of mesh spans at most half a tile in image pixels
// on a w x h image: then the tile builder always ends, and no grid vertex
// lies in more than four tiles.
bool trianglesFitTiles(const ClothMesh& mesh, int imageWidth, int imageHeight, int tileSize);

// Builds the tiles of mesh on a w x h image. Returns false, leaving no
// tiles, when the mesh has no triangle, the image is empty or a triangle
// does not fit (trianglesFitTiles). Builds the strip groups in strips mode.
bool buildTiles(TileSet& tiles, ClothMesh& mesh, int imageWidth, int imageHeight, int tileSize);

// Frees tiles, stream, draw vertices, wireframe and strips; the grid's
// vertices lose their copies. The strips mode and the chosen format stay.
void releaseTiles(TileSet& tiles, ClothMesh& mesh);

// Turns every block into stitched triangle strips (one strip per tile,
// joined through degenerate triangles).
void buildStripGroups(TileSet& tiles);

// Strips mode on builds the groups unless they exist; off keeps them
// until the next tile build.
void setStrips(TileSet& tiles, bool on);

}  // namespace wavenel
