#include "flag/cloth_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "flag/flag_cloth.h"
#include "flag_fixtures.h"

namespace wavenel {
namespace {

ClothMesh meshOf(int nc, int nr, int level, int pattern = 3, bool isFlag = true) {
  ClothMesh mesh;
  mesh.level = level;
  buildMesh(mesh, nc, nr, isFlag, pattern);
  return mesh;
}

// 'A' for the UL-LR diagonal, 'B' for LL-UR, of the cell with upper-right corner (r, k).
char diagonalOf(const ClothMesh& m, int r, int k) {
  const std::size_t cell = static_cast<std::size_t>(r - 1) * (m.meshColumns - 1) + (k - 1);
  const std::uint16_t* t = &m.triangleIndices[6 * cell];
  auto vertexAt = [&](int row, int column) {
    for (std::uint32_t v = 0; v < m.vertexCount; ++v) {
      const ClothVertexLink& l = m.links[v];
      if (std::lround(l.u * (m.meshColumns - 1)) == column && std::lround(l.v * (m.meshRows - 1)) == row) return v;
    }
    return m.vertexCount;
  };
  const std::uint32_t ll = vertexAt(r - 1, k - 1);
  return t[2] == ll || t[5] == ll ? 'B' : 'A';
}

TEST(ClothMesh, SizesAndCounts) {
  struct Case {
    int nc, nr, level, storedLevel, mc, mr;
  };
  const Case cases[] = {
      {20, 15, 0, 0, 20, 15},   // the backdrop
      {23, 15, 1, 1, 45, 29},   // a 3:2 flag
      {23, 15, 5, 4, 111, 71},  // level 5 would need 11305 vertices
      {23, 15, -3, 0, 23, 15},
      {56, 15, 1, 1, 111, 29},
      {56, 15, 2, 2, 166, 43},  // the most the budget allows on the widest flag
      {56, 15, 3, 2, 166, 43},  // level 3 would need 12597
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nc << "x" << c.nr << " level " << c.level);
    ClothMesh m = meshOf(c.nc, c.nr, c.level);
    EXPECT_EQ(m.level, c.storedLevel);
    EXPECT_EQ(m.meshColumns, c.mc);
    EXPECT_EQ(m.meshRows, c.mr);
    const auto n = static_cast<std::uint32_t>(c.mc * c.mr);
    EXPECT_EQ(m.vertexCount, n);
    EXPECT_EQ(m.baseVertexCount, static_cast<std::uint32_t>(c.nc * c.nr));
    EXPECT_EQ(m.vertices.size(), 2 * n);
    EXPECT_EQ(m.links.size(), n);
    EXPECT_EQ(m.triangleIndices.size(), 6u * (c.mc - 1) * (c.mr - 1));
    EXPECT_EQ(m.normalLines.size(), 2 * n);
    EXPECT_EQ(m.normalLines[0], 0);
    EXPECT_EQ(m.normalLines[1], n);
  }
  EXPECT_EQ(meshOf(20, 15, 0).triangleIndices.size(), 1596u);
  EXPECT_EQ(meshOf(23, 15, 1).triangleIndices.size(), 7392u);
}

TEST(ClothMesh, VertexOrderBaseThenColumnsRowsAndCells) {
  ClothMesh m = meshOf(23, 15, 1);
  // 0..344: the base vertices, row-major, each on its simulation node.
  for (std::uint32_t v = 0; v < 345; ++v) {
    const ClothVertexLink& l = m.links[v];
    EXPECT_EQ(l.positionSource, clothNode(v % 23, v / 23));
    EXPECT_EQ(l.lowerNeighbour, kNoVertex);
    EXPECT_EQ(l.leftNeighbour, kNoVertex);
  }
  // The next 23 x 14 = 322 lie on base columns between base rows.
  for (std::uint32_t v = 345; v < 345 + 322; ++v) {
    EXPECT_NE(m.links[v].lowerNeighbour, kNoVertex);
    EXPECT_EQ(m.links[v].positionSource, kNoNode);
    EXPECT_LT(m.links[v].lowerNeighbour, 345);
  }
  // Then 15 x 22 on base rows between base columns, then 14 x 22 inside cells.
  for (std::uint32_t v = 667; v < 667 + 330; ++v) EXPECT_NE(m.links[v].leftNeighbour, kNoVertex);
  for (std::uint32_t v = 997; v < 1305; ++v) {
    EXPECT_GE(m.links[v].lowerNeighbour, 667);  // both neighbours lie on base rows
    EXPECT_LT(m.links[v].upperNeighbour, 997);
  }
}

TEST(ClothMesh, InterpolatedVerticesSitBetweenEarlierNeighbours) {
  for (int level : {1, 2, 4}) {
    ClothMesh m = meshOf(8, 5, level);
    for (std::uint32_t v = m.baseVertexCount; v < m.vertexCount; ++v) {
      const ClothVertexLink& l = m.links[v];
      const bool horizontal = l.lowerNeighbour == kNoVertex;
      const std::uint16_t a = horizontal ? l.leftNeighbour : l.lowerNeighbour;
      const std::uint16_t b = horizontal ? l.rightNeighbour : l.upperNeighbour;
      const float weight = horizontal ? l.horizontalWeight : l.verticalWeight;
      ASSERT_LT(a, v);
      ASSERT_LT(b, v);
      EXPECT_GE(weight, 0);
      EXPECT_LT(weight, 1);
      Vector3 expected = m.restPosition(m.links[a]) + weight * (m.restPosition(m.links[b]) - m.restPosition(m.links[a]));
      Vector3 actual{m.vertices[v].x, m.vertices[v].y, m.vertices[v].z};
      EXPECT_NEAR(actual.x, expected.x, 1e-4);
      EXPECT_NEAR(actual.y, expected.y, 1e-4);
    }
  }
}

TEST(ClothMesh, EveryTriangleFacesTheCamera) {
  for (int pattern = 0; pattern < 4; ++pattern) {
    for (int level : {0, 1}) {
      ClothMesh m = meshOf(7, 5, level, pattern);
      for (std::size_t t = 0; t < m.triangleIndices.size(); t += 3) {
        const ClothVertex& p0 = m.vertices[m.triangleIndices[t]];
        const ClothVertex& p1 = m.vertices[m.triangleIndices[t + 1]];
        const ClothVertex& p2 = m.vertices[m.triangleIndices[t + 2]];
        Vector3 n = cross(Vector3{p1.x - p0.x, p1.y - p0.y, 0}, Vector3{p2.x - p1.x, p2.y - p1.y, 0});
        EXPECT_LT(n.z, 0) << "pattern " << pattern << " level " << level << " triangle " << t / 3;
      }
    }
  }
}

TEST(ClothMesh, DiagonalPatterns) {
  struct Case {
    int pattern, level, r, k;
    char diagonal;
  };
  const Case cases[] = {
      {3, 0, 1, 1, 'A'}, {3, 1, 2, 3, 'A'}, {2, 0, 1, 1, 'B'}, {2, 1, 2, 1, 'B'},
      {1, 0, 1, 1, 'A'}, {1, 0, 1, 2, 'B'}, {1, 1, 2, 2, 'A'}, {1, 1, 2, 3, 'B'},
      {0, 1, 1, 2, 'A'}, {0, 1, 1, 1, 'B'}, {0, 1, 2, 2, 'B'},
      // Unsubdivided: B where r and k are odd, except in the last column of cells.
      {0, 0, 1, 1, 'B'}, {0, 0, 1, 3, 'B'}, {0, 0, 1, 5, 'A'}, {0, 0, 1, 2, 'A'}, {0, 0, 2, 1, 'A'},
  };
  for (const Case& c : cases) {
    ClothMesh m = meshOf(6, 4, c.level, c.pattern);
    EXPECT_EQ(diagonalOf(m, c.r, c.k), c.diagonal) << "pattern " << c.pattern << " level " << c.level << " cell " << c.r << "," << c.k;
  }
}

TEST(ClothMesh, GridsThatCannotBeBuiltStayEmpty) {
  EXPECT_TRUE(meshOf(1, 15, 1).empty());
  EXPECT_TRUE(meshOf(20, 1, 0).empty());
  EXPECT_TRUE(meshOf(200, 60, 0).empty());  // over budget even unsubdivided
}

TEST(ClothMesh, BackdropKeepsItsGridWhenTheSizeIsUnchanged) {
  FlagCloth backdrop(false);
  backdrop.setGridSize(20, 15);
  ASSERT_EQ(backdrop.mesh.vertexCount, 300u);
  EXPECT_EQ(backdrop.mesh.links[0].positionSource, kNoNode);
  backdrop.mesh.vertices[0].x = 99;  // a rebuild would put it back
  backdrop.setGridSize(20, 15);
  EXPECT_EQ(backdrop.mesh.vertices[0].x, 99);
  backdrop.setGridSize(21, 15);
  EXPECT_EQ(backdrop.mesh.vertexCount, 315u);
}

TEST(ClothMesh, SubdivisionOfTheFlag) {
  auto cloth = std::make_unique<ClothSimulation>();
  FlagCloth flag(true, *cloth);
  flag.buildGrid(23, 15);
  EXPECT_EQ(flag.mesh.level, 1);  // the flag starts subdivided once
  flag.setSubdivision(5);
  EXPECT_EQ(flag.mesh.level, 4);
  EXPECT_EQ(flag.mesh.vertexCount, 7881u);
  flag.setSubdivision(-3);
  EXPECT_EQ(flag.mesh.level, 0);
  EXPECT_EQ(flag.mesh.vertexCount, 345u);
}

TEST(ClothMesh, FlagGridFollowsTheImageShape) {
  struct Case {
    int width, height;
    float worldWidth, worldHeight;
    int columns, baseColumns;
  };
  const Case cases[] = {
      {300, 200, 12, 8, 27, 23},      // 3:2
      {600, 300, 12, 6, 34, 30},      // 2:1
      {200, 200, 8, 8, 19, 15},       // 1:1
      {1024, 768, 10.6667f, 8, 24, 20},
      {660, 400, 9.9f, 6, 29, 25},    // aspect 1.65
      {800, 200, 15.2727f, 3.81818f, 60, 56},  // 4:1: as wide as the widest flag, less high
      {1000, 100, 15.2727f, 1.52727f, 60, 56},  // wider still: the same width
      {10, 200, 0.4f, 8, 6, 2},       // under a tenth as wide as high: two columns
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    auto cloth = std::make_unique<ClothSimulation>();
    FlagCloth flag(true, *cloth);
    flag.showImage("flag.png", test::solidImage(c.width, c.height));
    EXPECT_NEAR(flag.worldWidth(), c.worldWidth, 1e-3);
    EXPECT_NEAR(flag.worldHeight(), c.worldHeight, 1e-3);
    EXPECT_EQ(cloth->columns, c.columns);
    EXPECT_EQ(cloth->visibleColumns, c.baseColumns);
    EXPECT_EQ(flag.mesh.baseColumns, c.baseColumns);
    EXPECT_EQ(flag.mesh.baseRows, 15);
  }
}

TEST(ClothMesh, PatternChangesTakeEffectOnTheNextBuild) {
  FlagCloth backdrop(false);
  EXPECT_EQ(backdrop.trianglePattern, 3);
  backdrop.trianglePattern = 2;
  backdrop.buildGrid(4, 3);
  EXPECT_EQ(diagonalOf(backdrop.mesh, 1, 1), 'B');
  backdrop.trianglePattern = 3;
  EXPECT_EQ(diagonalOf(backdrop.mesh, 1, 1), 'B');
  backdrop.setSubdivision(0);
  EXPECT_EQ(diagonalOf(backdrop.mesh, 1, 1), 'A');
}

}  // namespace
}  // namespace wavenel
