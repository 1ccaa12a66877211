#pragma once
// The textured grid shared by the flag and the sky backdrop: a rectangle of
// vertices in the x-y plane (row 0 at the bottom, column 0 at the hoist),
// optionally subdivided under a fixed vertex budget, with per-vertex links
// that say where each vertex takes its position from every frame.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "flag/vector_math.h"

namespace wavenel {

// Vertex format code of ClothVertex: position, normal, two texture sets.
inline constexpr std::uint32_t kClothVertexFormat = 0x212;

// The device vertex, handed to the render device as it is.
struct ClothVertex {
  float x = 0, y = 0, z = 0;     // world units
  float nx = 0, ny = 0, nz = 0;  // unit normal
  float tu0 = 0, tv0 = 0;        // texture tile coordinates
  float tu1 = 0, tv1 = 0;        // light-map coordinates
};
static_assert(sizeof(ClothVertex) == 40);
static_assert(offsetof(ClothVertex, nx) == 12 && offsetof(ClothVertex, tu0) == 24 &&
              offsetof(ClothVertex, tu1) == 32);

inline constexpr std::uint16_t kNoVertex = 0xFFFF;
inline constexpr std::int32_t kNoNode = -1;
inline constexpr int kVertexBudget = 10922;  // most vertices one grid may have

// How a master vertex gets its place: from a simulation node, or
// interpolated between two earlier vertices.
struct ClothVertexLink {
  float u = 0, v = 0;  // place in the unit square
  float w = 0;         // depth coordinate, always 0
  std::uint16_t copyCount = 0;         // draw copies made by the tile builder, at most 4
  std::array<std::uint16_t, 4> copies{};  // draw vertex indices
  std::uint16_t tileStamp = 0;         // tile builder scratch
  std::uint16_t tileLocalIndex = 0;    // tile builder scratch
  std::int32_t positionSource = kNoNode;  // simulation node index, or kNoNode
  std::int32_t normalSource = kNoNode;    // simulation node index, or kNoNode
  std::uint16_t lowerNeighbour = kNoVertex, upperNeighbour = kNoVertex;
  std::uint16_t leftNeighbour = kNoVertex, rightNeighbour = kNoVertex;
  float horizontalWeight = 0, verticalWeight = 0;  // in [0, 1)
  Vector3 normalSum;  // accumulator of the mesh-normal mode
};

struct ClothMesh {
  int meshColumns = 0, meshRows = 0;  // mc, mr
  int baseColumns = 0, baseRows = 0;  // nc, nr: the coarse grid asked for
  int level = 0;                      // subdivision level s; every base cell is cut into (s+1)^2
  // 2N vertices: N master vertices, then N slots for the normals display.
  std::vector<ClothVertex> vertices;
  std::uint32_t vertexCount = 0;      // N
  std::uint32_t baseVertexCount = 0;  // nc * nr; the first vertices, fed by nodes
  std::vector<std::uint16_t> triangleIndices;  // 6 (mc - 1)(mr - 1), three per triangle
  std::vector<std::uint16_t> normalLines;      // the pair (t, t + N) for every vertex t
  std::vector<ClothVertexLink> links;          // one per master vertex
  Vector3 origin{-6.7f, -2.2f, 0};  // world units
  float width = 12, height = 6;     // world units
  float depthScale = 0;

  bool empty() const { return vertexCount == 0; }
  // The resting position of a vertex from its link: (width u, height v, depthScale w) + origin.
  Vector3 restPosition(const ClothVertexLink& link) const {
    return {width * link.u + origin.x, height * link.v + origin.y, depthScale * link.w + origin.z};
  }
};

// The highest level <= level (and >= 0) at which nc x nr stays within the budget.
int budgetLevel(int baseColumns, int baseRows, int level);

// Rebuilds the geometry of mesh from scratch for nc x nr base vertices at
// mesh.level (lowered to the budget first) with the given diagonal pattern
// (0-3). Flag grids link their base vertices to simulation node
// (column j, row i). Leaves the mesh empty when nc or nr is below 2 or the
// grid exceeds the budget even unsubdivided.
void buildMesh(ClothMesh& mesh, int baseColumns, int baseRows, bool isFlag, int pattern);

}  // namespace wavenel
