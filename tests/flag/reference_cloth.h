#pragma once
// A straightforward transcription of the cloth step: one record per node,
// one loop per row of the spring table with the formula written out. The
// tests hold the program's step to it, the benchmark measures against it.

#include <cmath>
#include <vector>

#include "flag/cloth_simulation.h"

namespace wavenel::test {

struct ReferenceCloth {
  struct Node {
    Vec3d position, velocity, normal, force;
  };

  int columns = 0;
  std::vector<Node> nodes;  // node (i, j) at i * 15 + j
  Vec3d wind;
  double dt = 0.05;
  bool dropped = false;

  explicit ReferenceCloth(const ClothSimulation& from)
      : columns(from.columns), nodes(kClothNodes), wind(from.wind), dt(from.dt), dropped(from.dropped) {
    for (int a = 0; a < kClothNodes; ++a) {
      nodes[a].position = from.position.at(a);
      nodes[a].velocity = from.velocity.at(a);
    }
  }

  Node& at(int i, int j) { return nodes[i * kClothRows + j]; }

  void spring(Node& a, Node& b, double restLength, double k) {
    Vec3d d{b.position.x - a.position.x, b.position.y - a.position.y, b.position.z - a.position.z};
    Vec3d dv{b.velocity.x - a.velocity.x, b.velocity.y - a.velocity.y, b.velocity.z - a.velocity.z};
    double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    double strength = ((d.x * dv.x + d.y * dv.y + d.z * dv.z) / length + k * (length - restLength)) / length;
    a.force.x += strength * d.x, a.force.y += strength * d.y, a.force.z += strength * d.z;
    b.force.x -= strength * d.x, b.force.y -= strength * d.y, b.force.z -= strength * d.z;
  }

  void step() {
    const int n = columns;
    for (Node& node : nodes) node.normal = {}, node.force = {};
    for (int i = 0; i < n - 1; ++i)
      for (int j = 0; j < 15; ++j) spring(at(i, j), at(i + 1, j), 1, 20);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < 14; ++j) spring(at(i, j), at(i, j + 1), 1, 20);
    for (int i = 0; i < n - 1; ++i)
      for (int j = 0; j < 14; ++j) spring(at(i, j), at(i + 1, j + 1), 1.414214, 20);
    for (int i = 0; i < n - 2; ++i)
      for (int j = 0; j < 15; ++j) spring(at(i, j), at(i + 2, j), 2, 18);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < 13; ++j) spring(at(i, j), at(i, j + 2), 2, 18);
    for (int a = 0; a < n * 15; ++a) nodes[a].force.y -= 0.05;
    for (int i = 0; i < n - 1; ++i) {
      for (int j = 0; j < 14; ++j) {
        Node& c = at(i, j);
        Vec3d p = c.position, r = at(i + 1, j).position, u = at(i, j + 1).position;
        Vec3d a{r.x - p.x, r.y - p.y, r.z - p.z}, b{u.x - p.x, u.y - p.y, u.z - p.z};
        Vec3d q{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        double push = 0.25 * ((wind.x - c.velocity.x) * q.x + (wind.y - c.velocity.y) * q.y + (wind.z - c.velocity.z) * q.z);
        for (Node* corner : {&c, &at(i + 1, j), &at(i, j + 1), &at(i + 1, j + 1)}) {
          corner->normal.x += q.x, corner->normal.y += q.y, corner->normal.z += q.z;
          corner->force.x += push * q.x, corner->force.y += push * q.y, corner->force.z += push * q.z;
        }
      }
    }
    if (!dropped) at(0, 0).force = {}, at(0, 14).force = {};
    for (int a = 0; a < n * 15; ++a) {
      Node& node = nodes[a];
      node.velocity.x += dt * node.force.x, node.velocity.y += dt * node.force.y, node.velocity.z += dt * node.force.z;
      node.position.x += dt * node.velocity.x, node.position.y += dt * node.velocity.y, node.position.z += dt * node.velocity.z;
      double l = std::sqrt(node.normal.x * node.normal.x + node.normal.y * node.normal.y + node.normal.z * node.normal.z);
      node.normal.x /= l, node.normal.y /= l, node.normal.z /= l;
    }
  }
};

}  // namespace wavenel::test
