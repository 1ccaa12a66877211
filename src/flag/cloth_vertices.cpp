#include "flag/cloth_vertices.h"

#include <algorithm>
#include <cmath>

namespace wavenel {

namespace {

Vector3 normalised(Vector3 v) {
  float l = length(v);
  return l > 0 ? (1 / l) * v : v;
}

Vector3 lerp(Vector3 a, Vector3 b, float t) { return a + t * (b - a); }

Vector3 positionOf(const ClothVertex& v) { return {v.x, v.y, v.z}; }
Vector3 normalOf(const ClothVertex& v) { return {v.nx, v.ny, v.nz}; }

void setPosition(ClothVertex& v, Vector3 p) { v.x = p.x, v.y = p.y, v.z = p.z; }

// The normal and the light-map coordinates that look the map up by it.
void setNormal(ClothVertex& v, Vector3 n) {
  v.nx = n.x, v.ny = n.y, v.nz = n.z;
  v.tu1 = (n.x + 1) * 0.5f;
  v.tv1 = (n.y + 1) * 0.5f;
}

// 3. The master vertex's values go to each of its draw copies.
void copyOut(const ClothMesh& mesh, TileSet& tiles, std::uint32_t t, bool withNormal) {
  const ClothVertex& master = mesh.vertices[t];
  const ClothVertexLink& link = mesh.links[t];
  for (int c = 0; c < link.copyCount; ++c) {
    ClothVertex& copy = tiles.drawVertices[link.copies[c]];
    setPosition(copy, positionOf(master));
    if (withNormal) setNormal(copy, normalOf(master));
  }
}

// 1. A base vertex at its node, facing away from the node's normal so that
// a flat sheet faces -z, toward the camera.
void placeBaseVertex(ClothMesh& mesh, std::uint32_t t, const ClothSimulation& cloth, Vector3 scale, bool meshNormals) {
  const ClothVertexLink& link = mesh.links[t];
  if (link.positionSource < 0 || link.positionSource >= kClothNodes) return;
  ClothVertex& vertex = mesh.vertices[t];
  Vec3d p = cloth.position.at(link.positionSource);
  setPosition(vertex, {static_cast<float>(scale.x * p.x) + mesh.origin.x, static_cast<float>(scale.y * p.y) + mesh.origin.y,
                       static_cast<float>(scale.z * p.z) + mesh.origin.z});
  if (meshNormals || link.normalSource < 0 || link.normalSource >= kClothNodes) return;
  Vec3d n = cloth.normal.at(link.normalSource);
  setNormal(vertex, normalised({-static_cast<float>(n.x), -static_cast<float>(n.y), -static_cast<float>(n.z)}));
}

// 2. An interpolated vertex between two earlier vertices (their copies hold
// the same values as the masters, which are read here).
void placeInterpolatedVertex(ClothMesh& mesh, std::uint32_t t, bool meshNormals) {
  const ClothVertexLink& link = mesh.links[t];
  const bool horizontal = link.lowerNeighbour == kNoVertex;
  const std::uint16_t from = horizontal ? link.leftNeighbour : link.lowerNeighbour;
  const std::uint16_t to = horizontal ? link.rightNeighbour : link.upperNeighbour;
  if (from >= t || to >= t) return;  // only earlier vertices are final
  const float weight = horizontal ? link.horizontalWeight : link.verticalWeight;
  const ClothVertex& a = mesh.vertices[from];
  const ClothVertex& b = mesh.vertices[to];
  ClothVertex& vertex = mesh.vertices[t];
  setPosition(vertex, lerp(positionOf(a), positionOf(b), weight));
  if (!meshNormals) setNormal(vertex, normalised(lerp(normalOf(a), normalOf(b), weight)));
}

// 4. Normals from the grid's triangles: each vertex takes the mean direction
// of the faces around it, or +z when they cancel out.
void applyMeshNormals(ClothMesh& mesh, TileSet& tiles) {
  for (ClothVertexLink& link : mesh.links) link.normalSum = {};
  const std::vector<std::uint16_t>& indices = mesh.triangleIndices;
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    Vector3 p0 = positionOf(mesh.vertices[indices[i]]);
    Vector3 p1 = positionOf(mesh.vertices[indices[i + 1]]);
    Vector3 p2 = positionOf(mesh.vertices[indices[i + 2]]);
    Vector3 f = normalised(cross(p1 - p0, p2 - p1));
    for (std::size_t c = 0; c < 3; ++c) {
      Vector3& sum = mesh.links[indices[i + c]].normalSum;
      sum = sum + f;
    }
  }
  for (std::uint32_t t = 0; t < mesh.vertexCount; ++t) {
    Vector3 sum = mesh.links[t].normalSum;
    Vector3 n = lengthSquared(sum) >= 0.01f ? normalised(sum) : Vector3{0, 0, 1};
    setNormal(mesh.vertices[t], n);
    const ClothVertexLink& link = mesh.links[t];
    for (int c = 0; c < link.copyCount; ++c) setNormal(tiles.drawVertices[link.copies[c]], n);
  }
}

}  // namespace

Status updateClothVertices(ClothMesh& mesh, TileSet& tiles, const ClothSimulation& cloth, bool meshNormals) {
  if (mesh.empty()) return S_OK;
  const float across = mesh.width / static_cast<float>(std::max(cloth.columns - kClothHiddenColumns, 1));
  const Vector3 scale{across, mesh.height / kClothRows, across};
  for (std::uint32_t t = 0; t < mesh.vertexCount; ++t) {
    if (t < mesh.baseVertexCount) {
      placeBaseVertex(mesh, t, cloth, scale, meshNormals);
    } else {
      placeInterpolatedVertex(mesh, t, meshNormals);
    }
    copyOut(mesh, tiles, t, !meshNormals);
  }
  if (meshNormals) applyMeshNormals(mesh, tiles);
  return S_OK;
}

}  // namespace wavenel
