#pragma once
// The mass-spring cloth the flag follows: 15 rows and up to 60 columns of
// nodes in double precision, held to the pole at its two hoist corners,
// pulled down by gravity and pushed by the wind. Node (column i, row j) is
// entry i * 15 + j of every node array. Lengths are in node spacings (the
// rest distance of neighbouring nodes is 1), time in steps of dt.

#include <array>
#include <cstdint>

namespace wavenel {

inline constexpr int kClothRows = 15;
inline constexpr int kClothMaxColumns = 60;
inline constexpr int kClothNodes = kClothRows * kClothMaxColumns;
inline constexpr int kClothColumnsAtStart = 34;  // before the first image
inline constexpr int kClothHiddenColumns = 4;    // simulated beyond the fly edge, never drawn

inline constexpr int clothNode(int column, int row) { return column * kClothRows + row; }

struct Vec3d {
  double x = 0, y = 0, z = 0;
};

// One quantity of every node, kept as three contiguous arrays so that the
// step's loops run over plain doubles.
struct NodeField {
  std::array<double, kClothNodes> x{}, y{}, z{};

  Vec3d at(int node) const { return {x[node], y[node], z[node]}; }
  void set(int node, Vec3d v) {
    x[node] = v.x;
    y[node] = v.y;
    z[node] = v.z;
  }
  void clear() { x.fill(0), y.fill(0), z.fill(0); }
};

class ClothSimulation {
 public:
  int columns = kClothColumnsAtStart;  // n, 2 to 60
  int visibleColumns = kClothColumnsAtStart - kClothHiddenColumns;  // the flag grid's base columns
  NodeField position, velocity, normal, force;
  Vec3d wind;         // node spacings per step, set by the wind update each frame
  double dt = 0.05;   // time step
  bool dropped = false;  // the hoist corners are no longer held

  int nodeCount() const { return columns * kClothRows; }
  // Sets n (clamped to 2-60) and the visible count n - 4 (at least 0).
  void setColumns(int n);

  // A flat sheet at rest, no wind, then 180 steps to let it hang.
  void resetCloth();
  // The same hanging spread over frames, so that a new flag does not
  // stall the picture: startHanging lays the sheet flat, and each
  // continueHanging runs up to maxSteps of the settling steps (without
  // wind, whatever the wind update set in between).
  void startHanging();
  void continueHanging(int maxSteps);
  bool hanging() const { return hangStepsLeft_ > 0; }
  // Advances the cloth by dt: springs, gravity, wind, held corners,
  // semi-implicit Euler, unit normals.
  void stepCloth();

 private:
  // One term per spring (or quad) of a kind, indexed by its first node,
  // with zero margins so that shifted reads find 0 there.
  struct TermField {
    static constexpr int kMargin = 32;  // at least the longest spring's index distance
    std::array<double, kClothNodes + 2 * kMargin> x{}, y{}, z{};
  };
  static constexpr int kSpringKinds = 5;

  // The step's phases, each over the whole cloth.
  void computeSpringTerms();
  void computeQuadTerms();
  void gatherForces();
  void integrate();

  int hangStepsLeft_ = 0;
  int termColumns_ = 0;  // the columns the terms' unused tails were cleared for
  std::array<TermField, kSpringKinds> springTerm_;
  TermField quadNormal_, quadForce_;
};

// Steps to run for a frame elapsedMs after the previous one: 0.24 per
// millisecond, at least 1 and at most 20; always 1 in the debug view.
int clothStepsFor(std::uint32_t elapsedMs, bool debugView);

// The process's cloth.
ClothSimulation& clothSimulation();

}  // namespace wavenel
