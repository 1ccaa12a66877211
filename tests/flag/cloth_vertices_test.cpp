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
      const ClothVertex& v = m.vertices[i * 30 + j];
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

TEST_F(ClothVerticesTest, EveryCopyCarriesItsMastersValues) {
  cloth->resetCloth();
  for (int s = 0; s < 200; ++s) cloth->stepCloth();
  flag.updateClothVertices();
  const ClothMesh& m = flag.mesh;
  for (std::uint32_t t = 0; t < m.vertexCount; ++t) {
    for (int c = 0; c < m.links[t].copyCount; ++c) expectSame(flag.tiles.drawVertices[m.links[t].copies[c]], m.vertices[t]);
  }
}

TEST_F(ClothVerticesTest, InterpolatedVerticesLieBetweenTheirNeighbours) {
  cloth->resetCloth();
  for (int s = 0; s < 200; ++s) cloth->stepCloth();
  flag.updateClothVertices();
  const ClothMesh& m = flag.mesh;
  for (std::uint32_t t = m.baseVertexCount; t < m.vertexCount; ++t) {
    const ClothVertexLink& l = m.links[t];
    const bool horizontal = l.lowerNeighbour == kNoVertex;
    const ClothVertex& a = m.vertices[horizontal ? l.leftNeighbour : l.lowerNeighbour];
    const ClothVertex& b = m.vertices[horizontal ? l.rightNeighbour : l.upperNeighbour];
    const float w = horizontal ? l.horizontalWeight : l.verticalWeight;
    EXPECT_NEAR(m.vertices[t].x, a.x + w * (b.x - a.x), 1e-4);
    EXPECT_NEAR(m.vertices[t].z, a.z + w * (b.z - a.z), 1e-4);
    EXPECT_NEAR(std::hypot(m.vertices[t].nx, m.vertices[t].ny, m.vertices[t].nz), 1, 1e-5);
  }
}

TEST_F(ClothVerticesTest, MeshNormalsComeFromTheTriangles) {
  flag.meshNormalMode = true;
  flag.updateClothVertices();
  const ClothMesh& m = flag.mesh;
  for (std::uint32_t t = 0; t < m.vertexCount; t += 97) {
    // The triangles of the sheet z = x / 4 face -z.
    EXPECT_NEAR(m.vertices[t].nz, -1 / std::sqrt(1.0625), 1e-4);
    EXPECT_NEAR(m.vertices[t].nx, 0.25 / std::sqrt(1.0625), 1e-4);
    EXPECT_NEAR(m.vertices[t].tv1, (m.vertices[t].ny + 1) / 2, 1e-6);
  }
  // A collapsed cloth has no faces to average: every normal becomes +z.
  cloth->position.clear();
  flag.updateClothVertices();
  for (std::uint32_t t = 0; t < m.vertexCount; t += 97) {
    EXPECT_EQ(m.vertices[t].nz, 1);
    EXPECT_EQ(flag.tiles.drawVertices[m.links[t].copies[0]].nz, 1);
    EXPECT_EQ(m.vertices[t].tu1, 0.5f);
  }
}

TEST(ClothVertices, NothingToDoWithoutAGrid) {
  auto cloth = std::make_unique<ClothSimulation>();
  FlagCloth flag(true, *cloth);
  EXPECT_EQ(flag.updateClothVertices(), S_OK);
  EXPECT_TRUE(flag.mesh.vertices.empty());
}

}  // namespace
}  // namespace wavenel
