#include "flag/vector_math.h"

#include <cmath>

namespace wavenel {

namespace {

constexpr float kTiny = 1e-6f;

// v minus its component along the unit vector axis.
Vector3 without(Vector3 v, Vector3 axis) { return v - dot(v, axis) * axis; }

}  // namespace

void setIdentity(Matrix4& m) {
  m = Matrix4{};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1;
}

void setRotationZ(Matrix4& m, float angle) {
  setIdentity(m);
  m.m[0][0] = std::cos(angle);
  m.m[0][1] = std::sin(angle);
  m.m[1][0] = -std::sin(angle);
  m.m[1][1] = std::cos(angle);
}

Status setLookAt(Matrix4& m, Vector3 eye, Vector3 target, Vector3 up) {
  // The unit view direction.
  Vector3 view = target - eye;
  float viewLength = length(view);
  if (viewLength < kTiny) return E_INVALIDARG;
  view = (1 / viewLength) * view;

  // The up direction made perpendicular to it, with two fallbacks.
  Vector3 u = without(up, view);
  if (length(u) < kTiny) u = without({0, 1, 0}, view);
  if (length(u) < kTiny) u = without({0, 0, 1}, view);
  float upLength = length(u);
  if (upLength < kTiny) return E_INVALIDARG;
  u = (1 / upLength) * u;

  // The third axis.
  Vector3 right = cross(u, view);

  // The axes as columns, the eye's offset in row 3.
  setIdentity(m);
  const Vector3 axes[3] = {right, u, view};
  for (int c = 0; c < 3; ++c) {
    m.m[0][c] = axes[c].x;
    m.m[1][c] = axes[c].y;
    m.m[2][c] = axes[c].z;
    m.m[3][c] = -dot(axes[c], eye);
  }
  return S_OK;
}

Status setPerspective(Matrix4& m, float fov, float aspect, float nearPlane, float farPlane) {
  if (std::fabs(farPlane - nearPlane) < 0.01f) return E_INVALIDARG;
  if (std::fabs(std::sin(fov / 2)) < 0.01f) return E_INVALIDARG;
  float w = std::cos(fov / 2) / std::sin(fov / 2);
  float q = farPlane / (farPlane - nearPlane);
  m = Matrix4{};
  m.m[0][0] = w * aspect;
  m.m[1][1] = w;
  m.m[2][2] = q;
  m.m[2][3] = 1;
  m.m[3][2] = -q * nearPlane;
  return S_OK;
}

}  // namespace wavenel
