#include "flag/cloth_simulation.h"

#include <algorithm>
#include <cmath>

namespace wavenel {

namespace {

constexpr double kGravity = 0.05;     // downward force per node
constexpr double kWindFactor = 0.25;  // share of a quad's wind force per corner
constexpr int kSettleSteps = 180;

struct SpringKind {
  int columnSpan, rowSpan;  // b = a + (columnSpan columns, rowSpan rows)
  double restLength, stiffness;
};

// The springs in the order they are applied.
constexpr SpringKind kSprings[] = {
    {1, 0, 1.0, 20.0},       // next column
    {0, 1, 1.0, 20.0},       // next row
    {1, 1, 1.414214, 20.0},  // diagonal, one direction only
    {2, 0, 2.0, 18.0},       // column but one
    {0, 2, 2.0, 18.0},       // row but one
};

}  // namespace

void ClothSimulation::setColumns(int n) {
  columns = std::clamp(n, 2, kClothMaxColumns);
  visibleColumns = std::max(0, columns - kClothHiddenColumns);
}

void ClothSimulation::resetCloth() {
  // 1. A flat sheet, bent very slightly out of the plane so that the wind
  // has a side to catch.
  position.clear();
  const double n = columns;
  for (int i = 0; i < columns; ++i) {
    for (int j = 0; j < kClothRows; ++j) {
      position.set(clothNode(i, j), {double(i), double(j), 0.01 * i / n + 0.01 * i * j / (15 * n)});
    }
  }
  // 2. At rest, no wind.
  velocity.clear();
  wind = {};
  // 3. Let it settle on its held corners.
  for (int s = 0; s < kSettleSteps; ++s) stepCloth();
}

void ClothSimulation::stepCloth() {
  // 1. Fresh normals and forces.
  normal.clear();
  force.clear();
  // 2. Springs, kind by kind.
  for (const SpringKind& kind : kSprings) addSprings(kind.columnSpan, kind.rowSpan, kind.restLength, kind.stiffness);
  // 3. Gravity.
  const int count = nodeCount();
  for (int a = 0; a < count; ++a) force.y[a] -= kGravity;
  // 4. Wind and normals per quad.
  addWindAndNormals();
  // 5. The hoist corners stay where they are.
  if (!dropped) {
    for (int node : {clothNode(0, 0), clothNode(0, kClothRows - 1)}) force.set(node, {});
  }
  // 6, 7.
  integrate();
}

// A damped spring between a and b, d = p(b) - p(a), L = |d|:
//   B = ((d . (v(b) - v(a))) / L + k (L - L0)) / L,  force(a) += B d,  force(b) -= B d.
// The velocity term damps motion along the spring with coefficient 1.
void ClothSimulation::addSprings(int columnSpan, int rowSpan, double restLength, double stiffness) {
  const int offset = columnSpan * kClothRows + rowSpan;
  const int columnsWithSprings = columns - columnSpan;
  if (columnsWithSprings <= 0) return;
  // Every a whose b exists, also those across a column's end (not added below).
  const int last = columnsWithSprings * kClothRows - rowSpan;
  const double* px = position.x.data();
  const double* py = position.y.data();
  const double* pz = position.z.data();
  const double* vx = velocity.x.data();
  const double* vy = velocity.y.data();
  const double* vz = velocity.z.data();
  double* fx = pairForce_.x.data();
  double* fy = pairForce_.y.data();
  double* fz = pairForce_.z.data();
  for (int a = 0; a < last; ++a) {
    const int b = a + offset;
    double dx = px[b] - px[a], dy = py[b] - py[a], dz = pz[b] - pz[a];
    double dvx = vx[b] - vx[a], dvy = vy[b] - vy[a], dvz = vz[b] - vz[a];
    double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Coincident nodes have no direction to push along.
    double strength = length > 0 ? ((dx * dvx + dy * dvy + dz * dvz) / length + stiffness * (length - restLength)) / length : 0;
    fx[a] = strength * dx;
    fy[a] = strength * dy;
    fz[a] = strength * dz;
  }
  for (int i = 0; i < columnsWithSprings; ++i) {
    for (int j = 0; j < kClothRows - rowSpan; ++j) {
      const int a = clothNode(i, j), b = a + offset;
      force.x[a] += fx[a], force.y[a] += fy[a], force.z[a] += fz[a];
      force.x[b] -= fx[a], force.y[b] -= fy[a], force.z[b] -= fz[a];
    }
  }
}

// Per quad with corner (i, j): q = (p(i+1, j) - p(i, j)) x (p(i, j+1) - p(i, j)),
// whose length is the quad's area. Each corner's normal gains q, and its
// force F = 0.25 ((wind - v(i, j)) . q) q: the wind relative to the cloth,
// taken across the quad's face.
void ClothSimulation::addWindAndNormals() {
  if (columns < 2) return;
  const int last = (columns - 1) * kClothRows - 1;
  const double* px = position.x.data();
  const double* py = position.y.data();
  const double* pz = position.z.data();
  const double* vx = velocity.x.data();
  const double* vy = velocity.y.data();
  const double* vz = velocity.z.data();
  double* qx = quadNormal_.x.data();
  double* qy = quadNormal_.y.data();
  double* qz = quadNormal_.z.data();
  double* fx = pairForce_.x.data();
  double* fy = pairForce_.y.data();
  double* fz = pairForce_.z.data();
  const double wx = wind.x, wy = wind.y, wz = wind.z;
  for (int c = 0; c < last; ++c) {
    const int right = c + kClothRows, up = c + 1;
    double ax = px[right] - px[c], ay = py[right] - py[c], az = pz[right] - pz[c];
    double bx = px[up] - px[c], by = py[up] - py[c], bz = pz[up] - pz[c];
    double x = ay * bz - az * by, y = az * bx - ax * bz, z = ax * by - ay * bx;
    double push = kWindFactor * ((wx - vx[c]) * x + (wy - vy[c]) * y + (wz - vz[c]) * z);
    qx[c] = x, qy[c] = y, qz[c] = z;
    fx[c] = push * x, fy[c] = push * y, fz[c] = push * z;
  }
  for (int i = 0; i < columns - 1; ++i) {
    for (int j = 0; j < kClothRows - 1; ++j) {
      const int c = clothNode(i, j);
      for (int corner : {c, c + kClothRows, c + 1, c + kClothRows + 1}) {
        normal.x[corner] += qx[c], normal.y[corner] += qy[c], normal.z[corner] += qz[c];
        force.x[corner] += fx[c], force.y[corner] += fy[c], force.z[corner] += fz[c];
      }
    }
  }
}

// 6. Semi-implicit Euler: the new velocity moves the node. 7. Unit normals.
void ClothSimulation::integrate() {
  const int count = nodeCount();
  for (int a = 0; a < count; ++a) {
    velocity.x[a] += dt * force.x[a];
    velocity.y[a] += dt * force.y[a];
    velocity.z[a] += dt * force.z[a];
    position.x[a] += dt * velocity.x[a];
    position.y[a] += dt * velocity.y[a];
    position.z[a] += dt * velocity.z[a];
  }
  for (int a = 0; a < count; ++a) {
    double length = std::sqrt(normal.x[a] * normal.x[a] + normal.y[a] * normal.y[a] + normal.z[a] * normal.z[a]);
    if (length > 0) normal.x[a] /= length, normal.y[a] /= length, normal.z[a] /= length;
  }
}

int clothStepsFor(std::uint32_t elapsedMs, bool debugView) {
  if (debugView) return 1;
  double steps = std::trunc(elapsedMs * 0.24);
  return static_cast<int>(std::clamp(steps, 1.0, 20.0));
}

}  // namespace wavenel
