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

// Where a vertex is shown: its first draw copy, or (without tiles) the
// master vertex itself. Interpolation reads its neighbours from here.
ClothVertex& shown(ClothMesh& mesh, TileSet& tiles, std::uint32_t t) {
  const ClothVertexLink& link = mesh.links[t];
  return link.copyCount > 0 ? tiles.drawVertices[link.copies[0]] : mesh.vertices[t];
}

// The vertex's place (and normal) into each of its draw copies.
void writeOut(ClothMesh& mesh, TileSet& tiles, std::uint32_t t, Vector3 p, const Vector3* n) {
  const ClothVertexLink& link = mesh.links[t];
  auto write = [&](ClothVertex& v) {
    setPosition(v, p);
    if (n) setNormal(v, *n);
  };
  if (link.copyCount == 0) write(mesh.vertices[t]);
  for (int c = 0; c < link.copyCount; ++c) write(tiles.drawVertices[link.copies[c]]);
}

// A base vertex at its node, facing away from the node's normal so that
// a flat sheet faces -z, toward the camera.
void placeBaseVertex(ClothMesh& mesh, TileSet& tiles, std::uint32_t t, const ClothSimulation& cloth, Vector3 scale,
                     bool meshNormals) {
  const ClothVertexLink& link = mesh.links[t];
  if (link.positionSource < 0 || link.positionSource >= kClothNodes) return;
  const Vec3d p = cloth.position.at(link.positionSource);
  const Vector3 place{static_cast<float>(scale.x * p.x) + mesh.origin.x, static_cast<float>(scale.y * p.y) + mesh.origin.y,
                      static_cast<float>(scale.z * p.z) + mesh.origin.z};
  if (meshNormals || link.normalSource < 0 || link.normalSource >= kClothNodes) {
    writeOut(mesh, tiles, t, place, nullptr);
    return;
  }
  const Vec3d n = cloth.normal.at(link.normalSource);
  const Vector3 facing = normalised({-static_cast<float>(n.x), -static_cast<float>(n.y), -static_cast<float>(n.z)});
  writeOut(mesh, tiles, t, place, &facing);
}

// An interpolated vertex between two earlier vertices.
void placeInterpolatedVertex(ClothMesh& mesh, TileSet& tiles, std::uint32_t t, bool meshNormals) {
  const ClothVertexLink& link = mesh.links[t];
  const bool horizontal = link.lowerNeighbour == kNoVertex;
  const std::uint16_t from = horizontal ? link.leftNeighbour : link.lowerNeighbour;
  const std::uint16_t to = horizontal ? link.rightNeighbour : link.upperNeighbour;
  if (from >= t || to >= t) return;  // only earlier vertices are final
  const float weight = horizontal ? link.horizontalWeight : link.verticalWeight;
  const ClothVertex& a = shown(mesh, tiles, from);
  const ClothVertex& b = shown(mesh, tiles, to);
  const Vector3 place = lerp(positionOf(a), positionOf(b), weight);
  if (meshNormals) {
    writeOut(mesh, tiles, t, place, nullptr);
    return;
  }
  const Vector3 n = normalised(lerp(normalOf(a), normalOf(b), weight));
  writeOut(mesh, tiles, t, place, &n);
}

// Normals from the grid's triangles: each vertex takes the mean direction
// of the faces around it, or +z when they cancel out.
void applyMeshNormals(ClothMesh& mesh, TileSet& tiles) {
  for (ClothVertexLink& link : mesh.links) link.normalSum = {};
  const std::vector<std::uint16_t>& indices = mesh.triangleIndices;
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const Vector3 p0 = positionOf(shown(mesh, tiles, indices[i]));
    const Vector3 p1 = positionOf(shown(mesh, tiles, indices[i + 1]));
    const Vector3 p2 = positionOf(shown(mesh, tiles, indices[i + 2]));
    const Vector3 f = normalised(cross(p1 - p0, p2 - p1));
    for (std::size_t c = 0; c < 3; ++c) {
      Vector3& sum = mesh.links[indices[i + c]].normalSum;
      sum = sum + f;
    }
  }
  for (std::uint32_t t = 0; t < mesh.vertexCount; ++t) {
    const ClothVertexLink& link = mesh.links[t];
    const Vector3 n = lengthSquared(link.normalSum) >= 0.01f ? normalised(link.normalSum) : Vector3{0, 0, 1};
    if (link.copyCount == 0) setNormal(mesh.vertices[t], n);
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
      placeBaseVertex(mesh, tiles, t, cloth, scale, meshNormals);
    } else {
      placeInterpolatedVertex(mesh, tiles, t, meshNormals);
    }
  }
  if (meshNormals) applyMeshNormals(mesh, tiles);
  return S_OK;
}

}  // namespace wavenel
