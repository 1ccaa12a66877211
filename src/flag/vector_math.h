#pragma once
// Small value helpers shared by the flag model, the scene and the display:
// three-component vectors and 4 x 4 matrices in the row-vector convention
// (a point p transforms as p * M, so the translation sits in row 3).

#include <cmath>

#include "platform/status.h"

namespace wavenel {

struct Vector3 {
  float x = 0, y = 0, z = 0;
};

struct Matrix4 {
  float m[4][4] = {};  // m[row][column]
};

inline Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator*(float s, Vector3 v) { return {s * v.x, s * v.y, s * v.z}; }

inline float lengthSquared(Vector3 v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
inline float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 cross(Vector3 a, Vector3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vector3 v) { return std::sqrt(lengthSquared(v)); }

void setIdentity(Matrix4& m);
// Rotation about z by angle radians.
void setRotationZ(Matrix4& m, float angle);
// A view matrix looking from eye at target; E_INVALIDARG (m untouched) when
// eye and target coincide or no up direction can be found.
Status setLookAt(Matrix4& m, Vector3 eye, Vector3 target, Vector3 up);
// A perspective projection; fov in radians, aspect = height / width, near
// and far in world units. E_INVALIDARG (m untouched) when near and far lie
// within 0.01 of each other or sin(fov / 2) is below 0.01.
Status setPerspective(Matrix4& m, float fov, float aspect, float nearPlane, float farPlane);

}  // namespace wavenel
