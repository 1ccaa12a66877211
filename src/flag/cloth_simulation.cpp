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

// The loops below run over plain arrays of one component each; restrict
// tells the compiler that outputs and inputs never overlap, so that it can
// use vector instructions.
using Out = double* __restrict;
using In = const double* __restrict;

// Each loop is also built for AVX2 (four doubles at a time), chosen at
// load time where the processor has it. AVX2 alone brings no fused
// multiply-add, so both builds give the same bits.
// Windows' program format has no indirect functions to choose by: there
// the build sets WAVENEL_NO_TARGET_CLONES and the loops are built once.
#ifdef WAVENEL_NO_TARGET_CLONES
#define CLOTH_LOOP
#else
#define CLOTH_LOOP __attribute__((target_clones("avx2", "default")))
#endif

// Coincident nodes leave a zero difference; the ceiling keeps its
// reciprocal finite so that the product with it stays 0. (Bounding the
// reciprocal rather than flooring the length keeps the loops free of
// branches, so they stay vector loops.)
constexpr double kLargestInverse = 1e300;

// keep[a] is 1 for the nodes of a column whose spring or quad of row span
// rowSpan stays within the column, 0 for the last rowSpan rows, whose pair
// would join the column's top to the next column's bottom. Multiplying by
// it gives those terms 0 in the same vector loop, and the others their
// exact bits.
struct RowKeep {
  std::array<double, kClothNodes> keep{};
  explicit RowKeep(int rowSpan) {
    for (int a = 0; a < kClothNodes; ++a) keep[std::size_t(a)] = a % kClothRows < kClothRows - rowSpan ? 1.0 : 0.0;
  }
};
const double* rowKeep(int rowSpan) {
  static const RowKeep keeps[] = {RowKeep(0), RowKeep(1), RowKeep(2)};
  return keeps[rowSpan].keep.data();
}

// The force B d on a of every spring (a, a + offset), begin <= a < end.
CLOTH_LOOP void computeSprings(In px, In py, In pz, In vx, In vy, In vz, In keep, Out fx, Out fy, Out fz, int begin,
                               int end, int offset, double restLength, double stiffness) {
  for (int a = begin; a < end; ++a) {
    const int b = a + offset;
    const double dx = px[b] - px[a], dy = py[b] - py[a], dz = pz[b] - pz[a];
    const double dvx = vx[b] - vx[a], dvy = vy[b] - vy[a], dvz = vz[b] - vz[a];
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // One division: both quotients by the length share its reciprocal.
    const double inverse = std::min(1.0 / length, kLargestInverse);
    const double strength =
        ((dx * dvx + dy * dvy + dz * dvz) * inverse + stiffness * (length - restLength)) * inverse * keep[a];
    fx[a] = strength * dx;
    fy[a] = strength * dy;
    fz[a] = strength * dz;
  }
}

// The area normal q and the wind force of every quad with corner c, begin <= c < end.
CLOTH_LOOP void computeQuads(In px, In py, In pz, In vx, In vy, In vz, Vec3d wind, In keep, Out qx, Out qy, Out qz,
                             Out fx, Out fy, Out fz, int begin, int end) {
  for (int c = begin; c < end; ++c) {
    const int right = c + kClothRows, up = c + 1;
    const double ax = px[right] - px[c], ay = py[right] - py[c], az = pz[right] - pz[c];
    const double bx = px[up] - px[c], by = py[up] - py[c], bz = pz[up] - pz[c];
    const double x = (ay * bz - az * by) * keep[c], y = (az * bx - ax * bz) * keep[c], z = (ax * by - ay * bx) * keep[c];
    const double push = kWindFactor * ((wind.x - vx[c]) * x + (wind.y - vy[c]) * y + (wind.z - vz[c]) * z);
    qx[c] = x, qy[c] = y, qz[c] = z;
    fx[c] = push * x, fy[c] = push * y, fz[c] = push * z;
  }
}

// Index distance from a spring's first node to its second, in table order.
constexpr int kSpringOffset[] = {15, 1, 16, 30, 2};

// One component of the force of nodes begin to end - 1, its terms added in
// the order of walking the springs kind by kind and by first node (a node
// is the b of spring x - offset before it is the a of spring x), then
// gravity, then the quads x - 16, x - 15, x - 1 and x of which it is a corner.
CLOTH_LOOP void gatherForce(Out f, In s0, In s1, In s2, In s3, In s4, double gravity, In w, int begin, int end) {
  constexpr int r = kClothRows;
  for (int x = begin; x < end; ++x) {
    double sum = (0.0 - s0[x - kSpringOffset[0]]) + s0[x];
    sum = (sum - s1[x - kSpringOffset[1]]) + s1[x];
    sum = (sum - s2[x - kSpringOffset[2]]) + s2[x];
    sum = (sum - s3[x - kSpringOffset[3]]) + s3[x];
    sum = (sum - s4[x - kSpringOffset[4]]) + s4[x];
    sum -= gravity;
    f[x] = (((sum + w[x - r - 1]) + w[x - r]) + w[x - 1]) + w[x];
  }
}

// The sum of the area normals of the quads a node is a corner of.
CLOTH_LOOP void gatherNormal(Out n, In q, int begin, int end) {
  constexpr int r = kClothRows;
  for (int x = begin; x < end; ++x) n[x] = ((q[x - r - 1] + q[x - r]) + q[x - 1]) + q[x];
}

// Semi-implicit Euler: the new velocity moves the node.
CLOTH_LOOP void advance(Out p, Out v, In f, int begin, int end, double dt) {
  for (int a = begin; a < end; ++a) {
    v[a] += dt * f[a];
    p[a] += dt * v[a];
  }
}

// A node whose quads have no area keeps its zero normal.
CLOTH_LOOP void normalise(Out nx, Out ny, Out nz, int begin, int end) {
  for (int a = begin; a < end; ++a) {
    const double inverse = std::min(1.0 / std::sqrt(nx[a] * nx[a] + ny[a] * ny[a] + nz[a] * nz[a]), kLargestInverse);
    nx[a] *= inverse, ny[a] *= inverse, nz[a] *= inverse;
  }
}

}  // namespace

void ClothSimulation::setColumns(int n) {
  columns = std::clamp(n, 2, kClothMaxColumns);
  visibleColumns = std::max(0, columns - kClothHiddenColumns);
}

void ClothSimulation::resetCloth() {
  startHanging();
  continueHanging(kSettleSteps);
}

void ClothSimulation::startHanging() {
  // A flat sheet, bent very slightly out of the plane so that the wind
  // has a side to catch.
  position.clear();
  const double n = columns;
  for (int i = 0; i < columns; ++i) {
    for (int j = 0; j < kClothRows; ++j) {
      position.set(clothNode(i, j), {double(i), double(j), 0.01 * i / n + 0.01 * i * j / (15 * n)});
    }
  }
  // At rest, no wind.
  velocity.clear();
  wind = {};
  // Let it settle on its held corners.
  hangStepsLeft_ = kSettleSteps;
}

void ClothSimulation::continueHanging(int maxSteps) {
  const Vec3d frameWind = wind;
  wind = {};
  for (; hangStepsLeft_ > 0 && maxSteps > 0; --hangStepsLeft_, --maxSteps) stepCloth();
  if (hangStepsLeft_ > 0) wind = frameWind;
}

// Each phase is one loop per term kind and component over the whole cloth:
// long loops keep the vector units busy, where a sweep in small blocks of
// columns spent its time starting and ending short ones. (The nodes and
// terms, a quarter of a megabyte, stay in the second-level cache.) Every
// node gets its terms in the order of the steps below.
void ClothSimulation::stepCloth() {
  // Terms past the last spring or quad of each kind are never written: they
  // stay 0 once cleared for this many columns.
  if (termColumns_ != columns) {
    for (TermField* t : {&springTerm_[0], &springTerm_[1], &springTerm_[2], &springTerm_[3], &springTerm_[4],
                         &quadNormal_, &quadForce_})
      *t = TermField{};
    termColumns_ = columns;
  }
  // The spring and quad terms, then the nodes' forces (springs in the
  // order of the table, gravity, wind) and normals.
  computeSpringTerms();
  computeQuadTerms();
  gatherForces();
  // The hoist corners stay where they are.
  if (!dropped) {
    for (int node : {clothNode(0, 0), clothNode(0, kClothRows - 1)}) force.set(node, {});
  }
  integrate();
}

// A damped spring between a and b, d = p(b) - p(a), L = |d|:
//   B = ((d . (v(b) - v(a))) / L + k (L - L0)) / L,  force(a) += B d,  force(b) -= B d.
// The velocity term damps motion along the spring with coefficient 1.
void ClothSimulation::computeSpringTerms() {
  constexpr int m = TermField::kMargin;
  for (int k = 0; k < kSpringKinds; ++k) {
    const SpringKind& kind = kSprings[k];
    TermField& t = springTerm_[k];
    // Every a whose b exists, also those across a column's end (cleared below).
    const int count = (columns - kind.columnSpan) * kClothRows - kind.rowSpan;
    computeSprings(position.x.data(), position.y.data(), position.z.data(), velocity.x.data(), velocity.y.data(),
                   velocity.z.data(), rowKeep(kind.rowSpan), t.x.data() + m, t.y.data() + m, t.z.data() + m, 0, count,
                   kSpringOffset[k], kind.restLength, kind.stiffness);
  }
}

// Per quad with corner (i, j): q = (p(i+1, j) - p(i, j)) x (p(i, j+1) - p(i, j)),
// whose length is the quad's area. Each corner's normal gains q, and its
// force F = 0.25 ((wind - v(i, j)) . q) q: the wind relative to the cloth,
// taken across the quad's face.
void ClothSimulation::computeQuadTerms() {
  constexpr int m = TermField::kMargin;
  const int count = (columns - 1) * kClothRows - 1;
  TermField& q = quadNormal_;
  TermField& f = quadForce_;
  computeQuads(position.x.data(), position.y.data(), position.z.data(), velocity.x.data(), velocity.y.data(),
               velocity.z.data(), wind, rowKeep(1), q.x.data() + m, q.y.data() + m, q.z.data() + m, f.x.data() + m,
               f.y.data() + m, f.z.data() + m, 0, count);
}

void ClothSimulation::gatherForces() {
  constexpr int m = TermField::kMargin;
  const int end = nodeCount();
  auto gather = [&](double* out, auto component, double gravity) {
    std::array<const double*, kSpringKinds> t;
    for (int k = 0; k < kSpringKinds; ++k) t[k] = component(springTerm_[k]) + m;
    gatherForce(out, t[0], t[1], t[2], t[3], t[4], gravity, component(quadForce_) + m, 0, end);
  };
  gather(force.x.data(), [](TermField& f) { return f.x.data(); }, 0.0);
  gather(force.y.data(), [](TermField& f) { return f.y.data(); }, kGravity);
  gather(force.z.data(), [](TermField& f) { return f.z.data(); }, 0.0);
  gatherNormal(normal.x.data(), quadNormal_.x.data() + m, 0, end);
  gatherNormal(normal.y.data(), quadNormal_.y.data() + m, 0, end);
  gatherNormal(normal.z.data(), quadNormal_.z.data() + m, 0, end);
}

void ClothSimulation::integrate() {
  const int begin = 0, end = nodeCount();
  advance(position.x.data(), velocity.x.data(), force.x.data(), begin, end, dt);
  advance(position.y.data(), velocity.y.data(), force.y.data(), begin, end, dt);
  advance(position.z.data(), velocity.z.data(), force.z.data(), begin, end, dt);
  normalise(normal.x.data(), normal.y.data(), normal.z.data(), begin, end);
}

int clothStepsFor(std::uint32_t elapsedMs, bool debugView) {
  if (debugView) return 1;
  double steps = std::trunc(elapsedMs * 0.24);
  return static_cast<int>(std::clamp(steps, 1.0, 20.0));
}

}  // namespace wavenel
