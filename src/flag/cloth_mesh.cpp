#include "flag/cloth_mesh.h"

#include "flag/cloth_simulation.h"

namespace wavenel {

namespace {

long long meshVertexCount(int nc, int nr, int s) {
  return static_cast<long long>(nc + s * (nc - 1)) * (nr + s * (nr - 1));
}

// The grid under construction: the mesh and the map from mesh position
// (row r, column k) to vertex index.
struct GridBuilder {
  ClothMesh& mesh;
  std::vector<std::uint16_t> map;
  int e;  // step: mesh cells per base cell

  std::uint16_t& at(int r, int k) { return map[static_cast<std::size_t>(r) * mesh.meshColumns + k]; }

  // Appends a master vertex at mesh position (r, k) with the given link.
  void append(int r, int k, const ClothVertexLink& link) {
    auto index = static_cast<std::uint16_t>(mesh.links.size());
    mesh.links.push_back(link);
    ClothVertex& vertex = mesh.vertices[index];
    Vector3 p = mesh.restPosition(link);
    vertex.x = p.x;
    vertex.y = p.y;
    vertex.z = p.z;
    at(r, k) = index;
  }

  float rowV(int r) const { return static_cast<float>(r) / static_cast<float>(mesh.meshRows - 1); }
  float columnU(int k) const { return static_cast<float>(k) / static_cast<float>(mesh.meshColumns - 1); }
};

// Base vertices, row-major, linked to their simulation nodes for the flag.
void appendBaseVertices(GridBuilder& g, bool isFlag) {
  const ClothMesh& m = g.mesh;
  for (int i = 0; i < m.baseRows; ++i) {
    for (int j = 0; j < m.baseColumns; ++j) {
      ClothVertexLink link;
      link.u = static_cast<float>(j) / static_cast<float>(m.baseColumns - 1);
      link.v = static_cast<float>(i) / static_cast<float>(m.baseRows - 1);
      if (isFlag && j < kClothMaxColumns && i < kClothRows) {
        link.positionSource = link.normalSource = clothNode(j, i);
      }
      g.append(i * g.e, j * g.e, link);
    }
  }
}

// 5a. On base columns between base rows: between the vertices below and above.
void appendColumnVertices(GridBuilder& g) {
  const int e = g.e;
  for (int r = 0; r < g.mesh.meshRows; ++r) {
    if (r % e == 0) continue;
    for (int j = 0; j < g.mesh.baseColumns; ++j) {
      ClothVertexLink link;
      link.u = static_cast<float>(j) / static_cast<float>(g.mesh.baseColumns - 1);
      link.v = g.rowV(r);
      link.lowerNeighbour = g.at(r / e * e, j * e);
      link.upperNeighbour = g.at((r / e + 1) * e, j * e);
      link.verticalWeight = static_cast<float>(r % e) / static_cast<float>(e);
      g.append(r, j * e, link);
    }
  }
}

// 5b. On base rows between base columns: between the vertices left and right.
void appendRowVertices(GridBuilder& g) {
  const int e = g.e;
  for (int i = 0; i < g.mesh.baseRows; ++i) {
    for (int k = 0; k < g.mesh.meshColumns; ++k) {
      if (k % e == 0) continue;
      ClothVertexLink link;
      link.u = g.columnU(k);
      link.v = static_cast<float>(i) / static_cast<float>(g.mesh.baseRows - 1);
      link.leftNeighbour = g.at(i * e, k / e * e);
      link.rightNeighbour = g.at(i * e, (k / e + 1) * e);
      link.horizontalWeight = static_cast<float>(k % e) / static_cast<float>(e);
      g.append(i * e, k, link);
    }
  }
}

// 5c. Inside cells: between the row vertices (5b) below and above.
void appendInnerVertices(GridBuilder& g) {
  const int e = g.e;
  for (int r = 0; r < g.mesh.meshRows; ++r) {
    if (r % e == 0) continue;
    for (int k = 0; k < g.mesh.meshColumns; ++k) {
      if (k % e == 0) continue;
      ClothVertexLink link;
      link.u = g.columnU(k);
      link.v = g.rowV(r);
      link.lowerNeighbour = g.at(r / e * e, k);
      link.upperNeighbour = g.at((r / e + 1) * e, k);
      link.verticalWeight = static_cast<float>(r % e) / static_cast<float>(e);
      link.horizontalWeight = static_cast<float>(k % e) / static_cast<float>(e);
      g.append(r, k, link);
    }
  }
}

// Whether the cell with upper-right corner (r, k) takes the LL-UR diagonal.
bool usesDiagonalB(int pattern, bool subdivided, int r, int k, int nc) {
  switch (pattern) {
    case 0:
      if (subdivided) return (r + k) % 2 == 0;
      return r % 2 == 1 && k % 2 == 1 && k != nc - 1;
    case 1: return r % 2 != k % 2;
    case 2: return true;
    default: return false;
  }
}

// Two triangles per cell, rows outer, both wound to face -z.
void appendTriangles(GridBuilder& g, int pattern) {
  ClothMesh& m = g.mesh;
  m.triangleIndices.reserve(6 * static_cast<std::size_t>(m.meshColumns - 1) * (m.meshRows - 1));
  for (int r = 1; r < m.meshRows; ++r) {
    for (int k = 1; k < m.meshColumns; ++k) {
      std::uint16_t ll = g.at(r - 1, k - 1), lr = g.at(r - 1, k);
      std::uint16_t ul = g.at(r, k - 1), ur = g.at(r, k);
      if (usesDiagonalB(pattern, m.level > 0, r, k, m.baseColumns)) {
        m.triangleIndices.insert(m.triangleIndices.end(), {ur, lr, ll, ul, ur, ll});
      } else {
        m.triangleIndices.insert(m.triangleIndices.end(), {ll, ul, lr, ul, ur, lr});
      }
    }
  }
}

}  // namespace

int budgetLevel(int baseColumns, int baseRows, int level) {
  int s = level < 0 ? 0 : level;
  while (s > 0 && meshVertexCount(baseColumns, baseRows, s) > kVertexBudget) --s;
  return s;
}

void buildMesh(ClothMesh& mesh, int baseColumns, int baseRows, bool isFlag, int pattern) {
  // Budget.
  int s = budgetLevel(baseColumns, baseRows, mesh.level);
  // Release the previous geometry (the frame fields stay).
  ClothMesh fresh;
  fresh.origin = mesh.origin;
  fresh.width = mesh.width;
  fresh.height = mesh.height;
  fresh.depthScale = mesh.depthScale;
  fresh.level = s;
  mesh = std::move(fresh);
  // Grids too small to have a cell, or over budget even unsubdivided, stay empty.
  if (baseColumns < 2 || baseRows < 2 || meshVertexCount(baseColumns, baseRows, s) > kVertexBudget) return;

  const int e = s + 1;
  mesh.baseColumns = baseColumns;
  mesh.baseRows = baseRows;
  mesh.meshColumns = baseColumns + s * (baseColumns - 1);
  mesh.meshRows = baseRows + s * (baseRows - 1);
  const auto n = static_cast<std::uint32_t>(mesh.meshColumns * mesh.meshRows);
  mesh.vertexCount = n;
  mesh.baseVertexCount = static_cast<std::uint32_t>(baseColumns * baseRows);

  // The grid map and the arrays.
  GridBuilder g{mesh, std::vector<std::uint16_t>(n, kNoVertex), e};
  mesh.vertices.assign(2 * static_cast<std::size_t>(n), ClothVertex{});
  mesh.links.reserve(n);

  // Base vertices, then the interpolated ones: each reads only earlier vertices.
  appendBaseVertices(g, isFlag);
  if (s > 0) {
    appendColumnVertices(g);
    appendRowVertices(g);
    appendInnerVertices(g);
  }
  // Triangles and the normal lines.
  appendTriangles(g, pattern);
  mesh.normalLines.resize(2 * static_cast<std::size_t>(n));
  for (std::uint32_t t = 0; t < n; ++t) {
    mesh.normalLines[2 * t] = static_cast<std::uint16_t>(t);
    mesh.normalLines[2 * t + 1] = static_cast<std::uint16_t>(t + n);
  }
}

}  // namespace wavenel
