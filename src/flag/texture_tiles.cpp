#include "flag/texture_tiles.h"

#include "flag/triangle_strips.h"

#include <algorithm>
#include <cmath>

namespace wavenel {

namespace {

// A triangle's corners in image pixels.
struct PixelTriangle {
  std::array<std::uint16_t, 3> corners;  // grid vertex indices i0, i1, i2
  std::array<int, 3> x, y;
};

int pixelOf(float extent, float coordinate, int limit) {
  int p = static_cast<int>(std::trunc(extent * coordinate));
  return std::clamp(p, 0, limit - 1);
}

// Every triangle's corners as image pixels, in array order.
std::vector<PixelTriangle> pixelTriangles(const ClothMesh& mesh, int w, int h) {
  std::vector<PixelTriangle> out(mesh.triangleIndices.size() / 3);
  for (std::size_t t = 0; t < out.size(); ++t) {
    for (int c = 0; c < 3; ++c) {
      std::uint16_t vertex = mesh.triangleIndices[3 * t + c];
      const ClothVertexLink& link = mesh.links[vertex];
      out[t].corners[c] = vertex;
      out[t].x[c] = pixelOf(float(w), link.u, w);
      out[t].y[c] = pixelOf(float(h), link.v, h);
    }
  }
  return out;
}

// Bands along one axis: each band starts at the smallest coordinate
// left over and takes every remaining triangle whose corners all lie at most
// a beyond its start. Bands may overlap. Returns the band starts and fills
// each triangle's band.
template <typename Coordinates>
std::vector<int> assignBands(const std::vector<PixelTriangle>& triangles, int a, Coordinates coordinates,
                             std::vector<int>& band) {
  std::vector<int> starts;
  std::vector<std::size_t> left(triangles.size());
  for (std::size_t t = 0; t < left.size(); ++t) left[t] = t;
  int start = 0;
  while (!left.empty()) {
    const int f = static_cast<int>(starts.size());
    starts.push_back(start);
    int smallest = INT32_MAX;
    std::size_t kept = 0;
    for (std::size_t t : left) {
      const std::array<int, 3>& c = coordinates(triangles[t]);
      if (std::max({c[0], c[1], c[2]}) <= start + a) {
        band[t] = f;
      } else {
        smallest = std::min({smallest, c[0], c[1], c[2]});
        left[kept++] = t;
      }
    }
    left.resize(kept);
    start = smallest;
  }
  return starts;
}

struct TileLayout {
  std::vector<int> columnStarts, rowStarts;  // H(f), J(g) in image pixels
  std::vector<std::vector<std::size_t>> members;  // triangles of tile g * F + f, in array order
};

TileLayout layOutTiles(const std::vector<PixelTriangle>& triangles, int a) {
  TileLayout layout;
  std::vector<int> column(triangles.size()), row(triangles.size());
  layout.columnStarts = assignBands(triangles, a, [](const PixelTriangle& t) -> auto& { return t.x; }, column);
  layout.rowStarts = assignBands(triangles, a, [](const PixelTriangle& t) -> auto& { return t.y; }, row);
  const std::size_t columns = layout.columnStarts.size();
  layout.members.resize(columns * layout.rowStarts.size());
  for (std::size_t t = 0; t < triangles.size(); ++t) layout.members[row[t] * columns + column[t]].push_back(t);
  return layout;
}

// One tile's block: its triangles' corners become draw vertices once per
// tile (tileStamp marks the tile a vertex was last copied for).
void appendBlock(TileSet& tiles, ClothMesh& mesh, const std::vector<PixelTriangle>& triangles,
                 const std::vector<std::size_t>& members, std::uint16_t stamp, float h0, float v0,
                 float w, float h) {
  const float a = static_cast<float>(tiles.tileSize);
  const auto firstVertex = static_cast<std::uint16_t>(tiles.drawVertices.size());
  const std::size_t blockStart = tiles.stream.size();
  tiles.stream.insert(tiles.stream.end(), {0, firstVertex, 0});
  for (std::size_t t : members) {
    for (std::uint16_t vertex : triangles[t].corners) {
      ClothVertexLink& link = mesh.links[vertex];
      if (link.tileStamp != stamp) {
        const auto d = static_cast<std::uint16_t>(tiles.drawVertices.size());
        ClothVertex copy = mesh.vertices[vertex];
        copy.tu0 = (w * link.u - h0) / a;
        copy.tv0 = (h * link.v - v0) / a;
        tiles.drawVertices.push_back(copy);
        link.tileStamp = stamp;
        if (link.copyCount < link.copies.size()) link.copies[link.copyCount++] = d;
        link.tileLocalIndex = static_cast<std::uint16_t>(d - firstVertex);
      }
      tiles.stream.push_back(link.tileLocalIndex);
    }
  }
  tiles.stream[blockStart] = static_cast<std::uint16_t>(3 * members.size());
  tiles.stream[blockStart + 2] = static_cast<std::uint16_t>(tiles.drawVertices.size() - firstVertex);
}

// Three lines per triangle of every block.
void buildWireframe(TileSet& tiles) {
  tiles.wireframe.clear();
  for (const TileBlock& block : tileBlocks(tiles.stream)) {
    const std::uint16_t p = block.firstVertex;
    for (std::size_t t = 0; t + 2 < block.indices.size(); t += 3) {
      const std::uint16_t i0 = p + block.indices[t], i1 = p + block.indices[t + 1], i2 = p + block.indices[t + 2];
      tiles.wireframe.insert(tiles.wireframe.end(), {i0, i1, i1, i2, i2, i0});
    }
  }
}

}  // namespace

std::vector<TileBlock> tileBlocks(std::span<const std::uint16_t> stream) {
  std::vector<TileBlock> blocks;
  std::size_t at = 0;
  while (at + 3 <= stream.size() && stream[at] != kTileStreamEnd) {
    const std::size_t count = stream[at];
    if (at + 3 + count > stream.size()) break;
    blocks.push_back({stream[at + 1], stream[at + 2], stream.subspan(at + 3, count)});
    at += 3 + count;
  }
  return blocks;
}

bool trianglesFitTiles(const ClothMesh& mesh, int imageWidth, int imageHeight, int tileSize) {
  if (imageWidth <= 0 || imageHeight <= 0) return false;
  const int limit = tileSize / 2;
  for (const PixelTriangle& t : pixelTriangles(mesh, imageWidth, imageHeight)) {
    auto [xl, xh] = std::minmax({t.x[0], t.x[1], t.x[2]});
    auto [yl, yh] = std::minmax({t.y[0], t.y[1], t.y[2]});
    if (xh - xl > limit || yh - yl > limit) return false;
  }
  return true;
}

bool buildTiles(TileSet& tiles, ClothMesh& mesh, int imageWidth, int imageHeight, int tileSize) {
  releaseTiles(tiles, mesh);
  tiles.tileSize = tileSize;
  if (mesh.triangleIndices.size() < 3 || tileSize <= 0) return false;
  // The half-tile bound keeps the band layout finite and the copies at four.
  if (!trianglesFitTiles(mesh, imageWidth, imageHeight, tileSize)) return false;
  // The triangles in image pixels, grouped into tiles by bands across and down.
  const std::vector<PixelTriangle> triangles = pixelTriangles(mesh, imageWidth, imageHeight);
  const TileLayout layout = layOutTiles(triangles, tileSize);
  // Room for the stream and the draw copies; no vertex is copied for a tile yet.
  const std::size_t columns = layout.columnStarts.size(), rows = layout.rowStarts.size();
  tiles.stream.reserve(mesh.triangleIndices.size() + 4 * columns * rows);
  tiles.drawVertices.reserve(mesh.triangleIndices.size());
  for (ClothVertexLink& link : mesh.links) link.tileStamp = 0;
  // Tiles row-major; the stamp counts every tile slot, empty or not.
  const float w = static_cast<float>(imageWidth), h = static_cast<float>(imageHeight);
  std::uint16_t stamp = 1;
  for (std::size_t g = 0; g < rows; ++g) {
    for (std::size_t f = 0; f < columns; ++f, ++stamp) {
      const std::vector<std::size_t>& members = layout.members[g * columns + f];
      if (members.empty()) continue;  // an empty block is dropped
      const int h0 = layout.columnStarts[f], v0 = layout.rowStarts[g];
      appendBlock(tiles, mesh, triangles, members, stamp, float(h0), float(v0), w, h);
      tiles.tiles.push_back({h0, v0, tileSize, tileSize, {}});
    }
  }
  tiles.stream.push_back(kTileStreamEnd);
  tiles.stream.shrink_to_fit();
  buildWireframe(tiles);
  if (tiles.stripsMode) buildStripGroups(tiles);
  return true;
}

void releaseTiles(TileSet& tiles, ClothMesh& mesh) {
  tiles.tiles.clear();
  tiles.strips.clear();
  tiles.stream.clear();
  tiles.drawVertices.clear();
  tiles.wireframe.clear();
  for (ClothVertexLink& link : mesh.links) link.copyCount = 0;
}

void buildStripGroups(TileSet& tiles) {
  tiles.strips.clear();
  for (const TileBlock& block : tileBlocks(tiles.stream)) {
    PrimitiveGroup strip{PrimitiveGroupType::Strip, stripify(block.indices, block.vertexCount)};
    std::vector<PrimitiveGroup> groups;
    groups.push_back(std::move(strip));
    tiles.strips.push_back(std::move(groups));
  }
}

void setStrips(TileSet& tiles, bool on) {
  tiles.stripsMode = on;
  if (on && tiles.strips.empty()) buildStripGroups(tiles);
}

}  // namespace wavenel
