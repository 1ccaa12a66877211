// Transforms in the row-vector convention, the scene's perspective
// projection, the parallel-point light, specular and culling.

#include <cmath>

#include "display/render_fixture.h"

namespace wavenel::test {
namespace {

using RenderTransformTest = RenderFixture;

RenderMatrix translation(float x, float y, float z) {
  RenderMatrix m;
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return m;
}

void expectNearPixel(const Rgba& got, const Rgba& want) {
  EXPECT_EQ(got.r, want.r);
  EXPECT_EQ(got.g, want.g);
  EXPECT_EQ(got.b, want.b);
}

void selectDiffuse(RenderDevice& device) {
  device.setTextureStageState(0, TextureStageState::ColorOp, D3DTOP_SELECTARG2);
  device.setTextureStageState(0, TextureStageState::ColorArg2, D3DTA_DIFFUSE);
}

TEST_F(RenderTransformTest, ScenePerspectiveCentresTheOrigin) {
  // The scene's camera: eye (0, 0.02, −10) looking along +z; field of view
  // 0.9305, aspect 0.75, near 1, far 10000.
  const float fov = 0.9305f, aspect = 0.75f, zn = 1.0f, zf = 10000.0f;
  const float c = std::cos(fov / 2) / std::sin(fov / 2), q = zf / (zf - zn);
  RenderMatrix projection;
  projection.m[0][0] = aspect * c, projection.m[1][1] = c, projection.m[2][2] = q;
  projection.m[2][3] = 1, projection.m[3][2] = -q * zn, projection.m[3][3] = 0;
  ASSERT_EQ(device.setTransform(TransformState::Projection, projection), S_OK);
  ASSERT_EQ(device.setTransform(TransformState::View, translation(0, -0.02f, 10)), S_OK);
  RenderMatrix back;
  ASSERT_EQ(device.getTransform(TransformState::View, back), S_OK);
  EXPECT_EQ(back.m[3][2], 10.0f);
  selectDiffuse(device);
  clear(0xFF000000u);
  drawQuad(-1, -1, 1, 1, 0, 0xFFFFFFFFu);  // a 2 × 2 square at z = 0, depth 0.9 after projection
  // Half width on screen: 1.495 / 10 of the half target.
  EXPECT_EQ(pixel(32, 32).r, 255);
  EXPECT_EQ(pixel(32 + 3, 32).r, 255);
  EXPECT_EQ(pixel(32 + 6, 32).r, 0);
  EXPECT_EQ(pixel(10, 10).r, 0);
}

TEST_F(RenderTransformTest, ParallelPointLightAndSpecular) {
  Material m;
  m.diffuse = {1, 1, 1, 1};
  m.specular = {0.2f, 0.2f, 0.2f, 1};
  RenderMaterial material;
  ASSERT_NO_FATAL_FAILURE(useMaterial(m, material));
  device.setLightState(LightState::Ambient, 0xFF000000u);
  RenderLight light;
  ASSERT_EQ(system.createLight(light), S_OK);
  Light2 l;
  l.type = D3DLIGHT_PARALLELPOINT;
  l.color = {1, 1, 1, 1};
  l.position = {0, 0, -10};
  ASSERT_EQ(light.setLight(l), S_OK);
  ASSERT_EQ(viewport.addLight(light), S_OK);
  // The geometry's origin sits at x = 10 (row 3 of the world matrix); the
  // view brings it back in front of the eye. The light then falls at 45°.
  device.setTransform(TransformState::World, translation(10, 0, 0));
  device.setTransform(TransformState::View, translation(-10, 0, 0));
  const NormalVertex v[3] = {
      {-1, -1, 0.5f, 0, 0, -1, 0, 0}, {-1, 3, 0.5f, 0, 0, -1, 0, 0}, {3, -1, 0.5f, 0, 0, -1, 0, 0}};
  const std::uint16_t indices[3] = {0, 1, 2};
  for (const std::uint32_t specular : {0u, 1u}) {
    clear(0xFF000000u);
    device.setRenderState(RenderState::SpecularEnable, specular);
    ASSERT_EQ(device.drawIndexedPrimitive(PrimitiveType::TriangleList, D3DFVF_VERTEX, v, 3, indices, 3, 0), S_OK);
    const int expected = int(std::lround((std::sqrt(0.5f) + (specular ? 0.2f : 0.0f)) * 255));
    EXPECT_NEAR(pixel(32, 32).g, expected, 2) << specular;
  }
  light.release();
  material.release();
}

TEST_F(RenderTransformTest, CounterClockwiseTrianglesAreCulledByDefault) {
  device.setRenderState(RenderState::CullMode, D3DCULL_CCW);
  selectDiffuse(device);
  const LitVertex v[3] = {{-1, -1, 0.5f, 0, 0xFFFFFFFFu, 0, 0, 0},
                          {-1, 3, 0.5f, 0, 0xFFFFFFFFu, 0, 0, 0},
                          {3, -1, 0.5f, 0, 0xFFFFFFFFu, 0, 0, 0}};
  struct Case {
    std::uint16_t indices[3];
    std::uint32_t cull;
    bool drawn;
  };
  const Case cases[] = {{{0, 1, 2}, D3DCULL_CCW, true},
                        {{0, 2, 1}, D3DCULL_CCW, false},
                        {{0, 1, 2}, D3DCULL_CW, false},
                        {{0, 2, 1}, D3DCULL_NONE, true}};
  for (const Case& c : cases) {
    clear(0xFF000000u);
    device.setRenderState(RenderState::CullMode, c.cull);
    ASSERT_EQ(device.drawIndexedPrimitive(PrimitiveType::TriangleList, D3DFVF_LVERTEX, v, 3, c.indices, 3, 0), S_OK);
    EXPECT_EQ(pixel(32, 32).r, c.drawn ? 255 : 0) << c.cull;
  }
}

TEST_F(RenderTransformTest, FlatStripsAndFansTakeTheirProvokingVertex) {
  selectDiffuse(device);
  device.setRenderState(RenderState::ShadeMode, D3DSHADE_FLAT);
  // Two triangles covering the target: left one starts red, right one green.
  const LitVertex strip[4] = {{-1, 1, 0.5f, 0, 0xFFFF0000u, 0, 0, 0},
                              {-1, -1, 0.5f, 0, 0xFF00FF00u, 0, 0, 0},
                              {1, 1, 0.5f, 0, 0xFF0000FFu, 0, 0, 0},
                              {1, -1, 0.5f, 0, 0xFFFFFFFFu, 0, 0, 0}};
  const std::uint16_t indices[4] = {0, 1, 2, 3};
  clear(0xFF000000u);
  ASSERT_EQ(device.drawIndexedPrimitive(PrimitiveType::TriangleStrip, D3DFVF_LVERTEX, strip, 4, indices, 4, 0), S_OK);
  expectNearPixel(pixel(4, 4), Rgba{255, 0, 0});
  expectNearPixel(pixel(60, 60), Rgba{0, 255, 0});
  // A fan around vertex 0: its triangles take their second vertex's colour.
  const LitVertex fan[4] = {{-1, 1, 0.5f, 0, 0xFFFFFFFFu, 0, 0, 0},
                            {1, 1, 0.5f, 0, 0xFFFF0000u, 0, 0, 0},
                            {1, -1, 0.5f, 0, 0xFF00FF00u, 0, 0, 0},
                            {-1, -1, 0.5f, 0, 0xFF0000FFu, 0, 0, 0}};
  clear(0xFF000000u);
  ASSERT_EQ(device.drawIndexedPrimitive(PrimitiveType::TriangleFan, D3DFVF_LVERTEX, fan, 4, indices, 4, 0), S_OK);
  expectNearPixel(pixel(60, 4), Rgba{255, 0, 0});
  expectNearPixel(pixel(4, 60), Rgba{0, 255, 0});
}

}  // namespace
}  // namespace wavenel::test
