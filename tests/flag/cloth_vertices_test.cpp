#include "flag/cloth_vertices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "flag/flag_cloth.h"
#include "flag_fixtures.h"

namespace wavenel {
namespace {

class ClothVerticesTest : public testing::Test {
 protected:
  void SetUp() override {
    flag.showImage("flag.png", test::solidImage(600, 300));  // 2:1: 34 columns, grid 30 x 15
    // A flat sheet whose node normals point to +z.
    for (int i = 0; i < cloth->columns; ++i) {
      for (int j = 0; j < kClothRows; ++j) {
        cloth->position.set(clothNode(i, j), {double(i), double(j), 0.25 * i});
        cloth->normal.set(clothNode(i, j), {0, 0, 1});
      }
    }
  }

  // The first draw copy: where the vertex is shown.
  const ClothVertex& shown(std::uint32_t t) const { return flag.tiles.drawVertices[flag.mesh.links[t].copies[0]]; }

  static void expectSame(const ClothVertex& a, const ClothVertex& b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
    EXPECT_EQ(a.nx, b.nx);
    EXPECT_EQ(a.nz, b.nz);
    EXPECT_EQ(a.tu1, b.tu1);
    EXPECT_EQ(a.tv1, b.tv1);
  }

  std::unique_ptr<ClothSimulation> cloth = std::make_unique<ClothSimulation>();
  FlagCloth flag{true, *cloth};
};

TEST_F(ClothVerticesTest, BaseVerticesFollowTheirNodesInWorldUnits) {
  ASSERT_EQ(flag.updateClothVertices(), S_OK);
  const ClothMesh& m = flag.mesh;
  const float sx = 12.0f / 30, sy = 6.0f / 15;  // world width / (n - 4), world height / 15
  for (int j : {0, 7, 29}) {
    for (int i : {0, 14}) {
      const ClothVertex& v = shown(i * 30 + j);
      const Vec3d p = cloth->position.at(clothNode(j, i));
      EXPECT_NEAR(v.x, sx * p.x + m.origin.x, 1e-4);
      EXPECT_NEAR(v.y, sy * p.y + m.origin.y, 1e-4);
      EXPECT_NEAR(v.z, sx * p.z + m.origin.z, 1e-4);
      // The vertex faces away from the node normal, toward the camera,
      // and reads the light map at its centre.
      EXPECT_EQ(v.nz, -1);
      EXPECT_EQ(v.tu1, 0.5f);
      EXPECT_EQ(v.tv1, 0.5f);
    }
  }
}

TEST_F(ClothVerticesTest, EveryCopyOfAVertexIsTheSame) {
  cloth->resetCloth();
  for (int s = 0; s < 200; ++s) cloth->stepCloth();
  flag.updateClothVertices();
  const ClothMesh& m = flag.mesh;
  int shared = 0;
  for (std::uint32_t t = 0; t < m.vertexCount; ++t) {
    shared += m.links[t].copyCount > 1;
    for (int c = 1; c < m.links[t].copyCount; ++c) expectSame(flag.tiles.drawVertices[m.links[t].copies[c]], shown(t));
  }
  EXPECT_GT(shared, 0);  // the grid has vertices on tile borders
}

TEST_F(ClothVerticesTest, InterpolatedVerticesLieBetweenTheirNeighbours) {
  cloth->resetCloth();
  for (int s = 0; s < 200; ++s) cloth->stepCloth();
  flag.updateClothVertices();
  const ClothMesh& m = flag.mesh;
  for (std::uint32_t t = m.baseVertexCount; t < m.vertexCount; ++t) {
    const ClothVertexLink& l = m.links[t];
    const bool horizontal = l.lowerNeighbour == kNoVertex;
    const ClothVertex& a = shown(horizontal ? l.leftNeighbour : l.lowerNeighbour);
    const ClothVertex& b = shown(horizontal ? l.rightNeighbour : l.upperNeighbour);
    const float w = horizontal ? l.horizontalWeight : l.verticalWeight;
    const ClothVertex& v = shown(t);
    EXPECT_NEAR(v.x, a.x + w * (b.x - a.x), 1e-4);
    EXPECT_NEAR(v.z, a.z + w * (b.z - a.z), 1e-4);
    EXPECT_NEAR(std::hypot(v.nx, v.ny, v.nz), 1, 1e-5);
  }
}

TEST_F(ClothVerticesTest, MeshNormalsComeFromTheTriangles) {
  flag.meshNormalMode = true;
  flag.updateClothVertices();
  const ClothMesh& m = flag.mesh;
  for (std::uint32_t t = 0; t < m.vertexCount; t += 97) {
    // The triangles of the sheet z = x / 4 face -z.
    EXPECT_NEAR(shown(t).nz, -1 / std::sqrt(1.0625), 1e-4);
    EXPECT_NEAR(shown(t).nx, 0.25 / std::sqrt(1.0625), 1e-4);
    EXPECT_NEAR(shown(t).tv1, (shown(t).ny + 1) / 2, 1e-6);
  }
  // A collapsed cloth has no faces to average: every normal becomes +z.
  cloth->position.clear();
  flag.updateClothVertices();
  for (std::uint32_t t = 0; t < m.vertexCount; t += 97) {
    EXPECT_EQ(shown(t).nz, 1);
    EXPECT_EQ(shown(t).tu1, 0.5f);
  }
}

TEST(ClothVertices, WithoutTilesTheMastersFollow) {
  auto cloth = std::make_unique<ClothSimulation>();
  cloth->resetCloth();
  FlagCloth flag(true, *cloth);
  flag.buildGrid(30, 15);  // a grid but no image, so no draw copies
  flag.updateClothVertices();
  const Vec3d p = cloth->position.at(clothNode(29, 14));
  const ClothVertex& v = flag.mesh.vertices[14 * 30 + 29];
  EXPECT_NEAR(v.x, 12.0f / 30 * p.x + flag.mesh.origin.x, 1e-4);
  EXPECT_NEAR(v.y, 6.0f / 15 * p.y + flag.mesh.origin.y, 1e-4);
}

TEST(ClothVertices, NothingToDoWithoutAGrid) {
  auto cloth = std::make_unique<ClothSimulation>();
  FlagCloth flag(true, *cloth);
  EXPECT_EQ(flag.updateClothVertices(), S_OK);
  EXPECT_TRUE(flag.mesh.vertices.empty());
}

}  // namespace
}  // namespace wavenel
