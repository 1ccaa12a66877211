#include "flag/vector_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wavenel {
namespace {

Vector3 transform(Vector3 p, const Matrix4& m) {
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
          p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
          p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

void expectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

Matrix4 filled(float value) {
  Matrix4 m;
  for (auto& row : m.m)
    for (float& v : row) v = value;
  return m;
}

bool allEqual(const Matrix4& m, float value) {
  for (const auto& row : m.m)
    for (float v : row)
      if (v != value) return false;
  return true;
}

TEST(VectorMath, RotationZTurnsXTowardY) {
  Matrix4 m;
  setRotationZ(m, 3.14159265f / 2);
  expectNear(transform({1, 0, 0}, m), {0, 1, 0});
  expectNear(transform({0, 0, 3}, m), {0, 0, 3});
}

TEST(VectorMath, LookAtPutsTheEyeAtTheOriginAndTheTargetAlongZ) {
  Matrix4 m;
  const Vector3 eye{3, 2, -10}, target{1, 1, 4};
  ASSERT_EQ(setLookAt(m, eye, target, {0, 1, 0}), S_OK);
  expectNear(transform(eye, m), {0, 0, 0});
  expectNear(transform(target, m), {0, 0, length(target - eye)});
  EXPECT_EQ(m.m[3][3], 1.0f);
  // A point above the eye, across the view, lands on +y.
  EXPECT_GT(transform(eye + Vector3{0, 1, 0}, m).y, 0.9f);
}

TEST(VectorMath, LookAtFallsBackWhenUpRunsAlongTheView) {
  struct Case {
    Vector3 target, up, expectedUp;
  };
  const Case cases[] = {
      {{0, 0, 5}, {0, 0, 1}, {0, 1, 0}},  // up parallel to the view: (0, 1, 0)
      {{0, 5, 0}, {0, 1, 0}, {0, 0, 1}},  // looking straight along y: (0, 0, 1)
  };
  for (const Case& c : cases) {
    Matrix4 m;
    ASSERT_EQ(setLookAt(m, {0, 0, 0}, c.target, c.up), S_OK);
    expectNear({m.m[0][1], m.m[1][1], m.m[2][1]}, c.expectedUp);
  }
}

TEST(VectorMath, LookAtRefusesCoincidentEyeAndTarget) {
  Matrix4 m = filled(7);
  EXPECT_EQ(setLookAt(m, {1, 2, 3}, {1, 2, 3}, {0, 1, 0}), E_INVALIDARG);
  EXPECT_TRUE(allEqual(m, 7));
}

TEST(VectorMath, PerspectiveMatrix) {
  Matrix4 m;
  ASSERT_EQ(setPerspective(m, 0.9305f, 0.75f, 1, 101), S_OK);
  const float w = std::cos(0.9305f / 2) / std::sin(0.9305f / 2), q = 101.0f / 100;
  EXPECT_FLOAT_EQ(m.m[0][0], w * 0.75f);
  EXPECT_FLOAT_EQ(m.m[1][1], w);
  EXPECT_FLOAT_EQ(m.m[2][2], q);
  EXPECT_FLOAT_EQ(m.m[2][3], 1);
  EXPECT_FLOAT_EQ(m.m[3][2], -q);
  EXPECT_EQ(m.m[3][3], 0);
}

TEST(VectorMath, PerspectiveRefusesDegenerateVolumes) {
  for (auto [fov, nearPlane, farPlane] : {std::tuple{1.0f, 5.0f, 5.0f}, {1.0f, 5.0f, 5.005f}, {0.0f, 1.0f, 100.0f}}) {
    Matrix4 m = filled(7);
    EXPECT_EQ(setPerspective(m, fov, 0.75f, nearPlane, farPlane), E_INVALIDARG);
    EXPECT_TRUE(allEqual(m, 7));
  }
}

}  // namespace
}  // namespace wavenel

#include "flag/device_records.h"

namespace wavenel {
namespace {

TEST(DeviceRecords, Viewport) {
  Viewport2 viewport;
  viewport.x = 9;
  initViewport(viewport, 800, 600);
  EXPECT_EQ(viewport.size, 44u);
  EXPECT_EQ(viewport.x, 0u);
  EXPECT_EQ(viewport.width, 800u);
  EXPECT_EQ(viewport.height, 600u);
  EXPECT_EQ(viewport.clipX, -1);
  EXPECT_EQ(viewport.clipY, 1);
  EXPECT_EQ(viewport.clipWidth, 2);
  EXPECT_EQ(viewport.clipHeight, 2);
  EXPECT_EQ(viewport.minZ, 0);
  EXPECT_EQ(viewport.maxZ, 1);
}

TEST(DeviceRecords, Light) {
  Light2 light;
  light.falloff = 5;
  initLight(light, D3DLIGHT_DIRECTIONAL, 0.5f, -1, 2);
  EXPECT_EQ(light.size, 76u);
  EXPECT_EQ(light.type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(light.color.a, 1);
  EXPECT_EQ(light.color.r, 0);
  EXPECT_EQ(light.position.x, 0.5f);
  EXPECT_EQ(light.direction.z, 2);
  EXPECT_FLOAT_EQ(light.range, 1.8446743e19f);
  EXPECT_EQ(light.attenuation0, 1);
  EXPECT_EQ(light.falloff, 0);
}

}  // namespace
}  // namespace wavenel
