#include "flag/texture_tiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <meshoptimizer.h>
#include <set>

#include "flag/flag_cloth.h"
#include "flag_fixtures.h"

namespace wavenel {
namespace {

ClothMesh meshOf(int nc, int nr, int level) {
  ClothMesh mesh;
  mesh.level = level;
  buildMesh(mesh, nc, nr, false, 3);
  return mesh;
}

using Triangle = std::array<std::uint16_t, 3>;

// A triangle rotated so that its smallest index comes first (same winding).
Triangle canonical(Triangle t) {
  std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
  return t;
}

// The master vertex of every draw vertex, from the links' copies.
std::map<std::uint16_t, std::uint16_t> mastersOfCopies(const ClothMesh& mesh) {
  std::map<std::uint16_t, std::uint16_t> master;
  for (std::uint32_t v = 0; v < mesh.vertexCount; ++v) {
    for (int c = 0; c < mesh.links[v].copyCount; ++c) master[mesh.links[v].copies[c]] = static_cast<std::uint16_t>(v);
  }
  return master;
}

// Checks the stream's layout and that its blocks hold every grid triangle exactly once.
void expectEveryTriangleOnce(const TileSet& tiles, const ClothMesh& mesh) {
  ASSERT_FALSE(tiles.stream.empty());
  EXPECT_EQ(tiles.stream.back(), kTileStreamEnd);
  const std::vector<TileBlock> blocks = tileBlocks(tiles.stream);
  ASSERT_EQ(blocks.size(), tiles.tiles.size());
  const auto master = mastersOfCopies(mesh);
  std::multiset<Triangle> seen;
  std::size_t nextFirst = 0, entries = 1;
  for (const TileBlock& block : blocks) {
    EXPECT_EQ(block.firstVertex, nextFirst);  // the tiles' vertex ranges follow each other
    nextFirst += block.vertexCount;
    entries += 3 + block.indices.size();
    ASSERT_EQ(block.indices.size() % 3, 0u);
    for (std::size_t i = 0; i < block.indices.size(); i += 3) {
      Triangle t;
      for (int c = 0; c < 3; ++c) {
        ASSERT_LT(block.indices[i + c], block.vertexCount);
        t[c] = master.at(static_cast<std::uint16_t>(block.firstVertex + block.indices[i + c]));
      }
      seen.insert(canonical(t));
    }
  }
  EXPECT_EQ(nextFirst, tiles.drawVertices.size());
  EXPECT_EQ(entries, tiles.stream.size());
  std::multiset<Triangle> expected;
  for (std::size_t i = 0; i < mesh.triangleIndices.size(); i += 3) {
    expected.insert(canonical({mesh.triangleIndices[i], mesh.triangleIndices[i + 1], mesh.triangleIndices[i + 2]}));
  }
  EXPECT_EQ(seen, expected);
}

TEST(TextureTiles, BackdropImageGetsFiveColumnsAndFourRows) {
  ClothMesh mesh = meshOf(20, 15, 0);
  TileSet tiles;
  ASSERT_TRUE(buildTiles(tiles, mesh, 1024, 768, kTileSize));
  std::set<int> columns, rows;
  for (const TextureTile& t : tiles.tiles) {
    columns.insert(t.sourceX);
    rows.insert(t.sourceY);
    EXPECT_EQ(t.width, 256);
    EXPECT_EQ(t.height, 256);
  }
  EXPECT_EQ(columns.size(), 5u);
  EXPECT_EQ(rows.size(), 4u);
  EXPECT_EQ(*columns.begin(), 0);
  expectEveryTriangleOnce(tiles, mesh);
}

TEST(TextureTiles, DrawVerticesAreTileRelativeCopies) {
  ClothMesh mesh = meshOf(30, 15, 1);
  TileSet tiles;
  ASSERT_TRUE(buildTiles(tiles, mesh, 1024, 512, kTileSize));
  expectEveryTriangleOnce(tiles, mesh);
  const std::vector<TileBlock> blocks = tileBlocks(tiles.stream);
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const TextureTile& tile = tiles.tiles[b];
    for (int v = blocks[b].firstVertex; v < blocks[b].firstVertex + blocks[b].vertexCount; ++v) {
      const ClothVertex& copy = tiles.drawVertices[v];
      EXPECT_GE(copy.tu0, 0);
      EXPECT_LE(copy.tu0, 1 + 1.0f / 256);
      EXPECT_GE(copy.tv0, 0);
      EXPECT_LE(copy.tv0, 1 + 1.0f / 256);
      // The copy shows the image pixel of its place in the unit square.
      EXPECT_NEAR(tile.sourceX + 256 * copy.tu0, (copy.x - mesh.origin.x) / mesh.width * 1024, 1e-2);
    }
  }
  for (std::uint32_t v = 0; v < mesh.vertexCount; ++v) {
    EXPECT_GE(mesh.links[v].copyCount, 1);
    EXPECT_LE(mesh.links[v].copyCount, 4);
  }
}

TEST(TextureTiles, WireframeOutlinesEveryTriangle) {
  ClothMesh mesh = meshOf(6, 4, 0);
  TileSet tiles;
  ASSERT_TRUE(buildTiles(tiles, mesh, 600, 300, kTileSize));
  ASSERT_EQ(tiles.wireframe.size(), 2 * mesh.triangleIndices.size());
  const TileBlock first = tileBlocks(tiles.stream).front();
  const std::uint16_t p = first.firstVertex;
  const std::vector<std::uint16_t> expected = {
      std::uint16_t(p + first.indices[0]), std::uint16_t(p + first.indices[1]), std::uint16_t(p + first.indices[1]),
      std::uint16_t(p + first.indices[2]), std::uint16_t(p + first.indices[2]), std::uint16_t(p + first.indices[0])};
  EXPECT_EQ(std::vector<std::uint16_t>(tiles.wireframe.begin(), tiles.wireframe.begin() + 6), expected);
}

TEST(TextureTiles, SmallImageIsOneTile) {
  ClothMesh mesh = meshOf(23, 15, 1);
  TileSet tiles;
  ASSERT_TRUE(buildTiles(tiles, mesh, 200, 100, kTileSize));
  ASSERT_EQ(tiles.tiles.size(), 1u);
  EXPECT_EQ(tiles.tiles[0].sourceX, 0);
  EXPECT_EQ(tiles.tiles[0].sourceY, 0);
  EXPECT_EQ(tiles.drawVertices.size(), mesh.vertexCount);  // no border, no duplicates
}

TEST(TextureTiles, ColumnsOverlapWhereTrianglesStraddleABorder) {
  // 31 x 2 vertices on a 300-pixel image: corners every 10 pixels, so the
  // cell from 250 to 260 does not fit the column that starts at 0.
  ClothMesh mesh = meshOf(31, 2, 0);
  TileSet tiles;
  ASSERT_TRUE(buildTiles(tiles, mesh, 301, 20, kTileSize));
  std::set<int> columns;
  for (const TextureTile& t : tiles.tiles) columns.insert(t.sourceX);
  EXPECT_EQ(columns, (std::set<int>{0, 250}));
  expectEveryTriangleOnce(tiles, mesh);
}

TEST(TextureTiles, OversizedTrianglesAreRefusedInsteadOfLooping) {
  ClothMesh mesh = meshOf(2, 2, 0);  // one cell across the whole image
  TileSet tiles;
  EXPECT_FALSE(trianglesFitTiles(mesh, 1000, 100, kTileSize));
  EXPECT_FALSE(buildTiles(tiles, mesh, 1000, 100, kTileSize));
  EXPECT_TRUE(tiles.tiles.empty());
  EXPECT_TRUE(tiles.stream.empty());
  EXPECT_TRUE(buildTiles(tiles, mesh, 129, 100, kTileSize));
}

TEST(TextureTiles, OversizedImagesAreHalvedUntilTheyFit) {
  FlagCloth backdrop(false);
  backdrop.setGridSize(2, 2);
  backdrop.showImage("sky.png", test::gradientImage(8192, 64));
  EXPECT_EQ(backdrop.image.width, 128);
  EXPECT_EQ(backdrop.image.height, 64);  // only the axis that does not fit
  EXPECT_EQ(backdrop.tiles.tiles.size(), 1u);
  EXPECT_FLOAT_EQ(backdrop.worldWidth(), 8192.0f / 64 * 6);  // the world size keeps the picture's shape
}

TEST(TextureTiles, ReleaseDropsEverythingAndTheCopies) {
  ClothMesh mesh = meshOf(20, 15, 0);
  TileSet tiles;
  ASSERT_TRUE(buildTiles(tiles, mesh, 1024, 768, kTileSize));
  releaseTiles(tiles, mesh);
  EXPECT_TRUE(tiles.tiles.empty());
  EXPECT_TRUE(tiles.drawVertices.empty());
  EXPECT_TRUE(tiles.stream.empty());
  EXPECT_TRUE(tiles.wireframe.empty());
  for (const ClothVertexLink& link : mesh.links) EXPECT_EQ(link.copyCount, 0);
  EXPECT_FALSE(buildTiles(tiles, mesh, 0, 0, kTileSize));  // no image
}

TEST(TextureTiles, StripsHoldTheTilesTriangles) {
  ClothMesh mesh = meshOf(20, 15, 1);
  TileSet tiles;
  ASSERT_TRUE(buildTiles(tiles, mesh, 1024, 768, kTileSize));
  EXPECT_TRUE(tiles.strips.empty());
  setStrips(tiles, true);  // builds them at once
  const std::vector<TileBlock> blocks = tileBlocks(tiles.stream);
  ASSERT_EQ(tiles.strips.size(), blocks.size());
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    ASSERT_EQ(tiles.strips[b].size(), 1u);
    const PrimitiveGroup& group = tiles.strips[b][0];
    EXPECT_EQ(group.type, PrimitiveGroupType::Strip);
    std::vector<std::uint16_t> list(meshopt_unstripifyBound(group.indices.size()));
    list.resize(meshopt_unstripify<std::uint16_t>(list.data(), group.indices.data(), group.indices.size(), 0));
    std::multiset<Triangle> fromStrip, fromBlock;
    for (std::size_t i = 0; i < list.size(); i += 3) fromStrip.insert(canonical({list[i], list[i + 1], list[i + 2]}));
    const auto& idx = blocks[b].indices;
    for (std::size_t i = 0; i < idx.size(); i += 3) fromBlock.insert(canonical({idx[i], idx[i + 1], idx[i + 2]}));
    EXPECT_EQ(fromStrip, fromBlock) << "tile " << b;
  }
  // Off keeps them until the next build, which then builds none.
  setStrips(tiles, false);
  EXPECT_FALSE(tiles.strips.empty());
  ASSERT_TRUE(buildTiles(tiles, mesh, 1024, 768, kTileSize));
  EXPECT_TRUE(tiles.strips.empty());
  setStrips(tiles, true);
  ASSERT_TRUE(buildTiles(tiles, mesh, 1024, 768, kTileSize));
  EXPECT_EQ(tiles.strips.size(), tiles.tiles.size());  // strips mode on: built with the tiles
}

TEST(TextureTiles, StreamReaderStopsAtATruncatedBlock) {
  const std::vector<std::uint16_t> stream = {3, 0, 3, 0, 1, 2, 6, 3, 4, 0, 1};  // the second block is cut off
  EXPECT_EQ(tileBlocks(stream).size(), 1u);
}

}  // namespace
}  // namespace wavenel
