#include "scene/x_mesh.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "flag/vector_math.h"
#include "platform/paths.h"
#include "scene/scene_device.h"
#include "scene/scene_state.h"
#include "scene/texture_store.h"
#include "scene/x_file.h"

namespace wavenel {
namespace {

constexpr std::size_t kTextureNameRead = 127;

bool typeIs(const XDataObject& o, const char* type) { return equalsIgnoringCase(o.type, type); }

std::unique_ptr<XFrameNode> newNode(const std::string& name) {
  auto node = std::make_unique<XFrameNode>();
  node->name = name.substr(0, kXNameChars);
  return node;
}

void appendChild(XFrameNode& parent, std::unique_ptr<XFrameNode> child) {
  std::unique_ptr<XFrameNode>* slot = &parent.firstChild;
  while (*slot) slot = &(*slot)->nextSibling;
  *slot = std::move(child);
}

// A count or index of the data: a whole number from 0 to most. Anything
// else (negative, fractional, or beyond the data) is malformed.
bool wholeAtMost(double v, double most, std::size_t& out) {
  if (!(v >= 0 && v <= most) || v != std::floor(v)) return false;
  out = static_cast<std::size_t>(v);
  return true;
}

// Reads one file object into the tree; false when its data is malformed.
class TreeBuilder {
 public:
  TreeBuilder(const std::vector<XDataObject>& all, const ResourceModule* module) : all_(all), module_(module) {}

  bool readFrame(const XDataObject& o, XFrameNode& parent);
  bool readMesh(const XDataObject& o, XFrameNode& parent);

 private:
  bool readMaterialList(const XDataObject& list, std::size_t faceCount, std::vector<std::uint32_t>& faceMaterial,
                        XFrameNode& mesh);
  bool readMaterial(const XDataObject& o, XMaterialSlot& slot);

  const std::vector<XDataObject>& all_;
  const ResourceModule* module_;
};

bool TreeBuilder::readFrame(const XDataObject& o, XFrameNode& parent) {
  std::unique_ptr<XFrameNode> node = newNode(o.name);
  for (const XDataObject& child : o.children) {
    if (child.isReference()) continue;
    if (typeIs(child, "Frame")) {
      if (!readFrame(child, *node)) return false;
    } else if (typeIs(child, "Mesh")) {
      if (!readMesh(child, *node)) return false;
    } else if (typeIs(child, "FrameTransformMatrix")) {
      if (child.numbers.size() < 16) return true;  // the node is dropped
      for (int i = 0; i < 16; ++i) node->matrix.m[i / 4][i % 4] = float(child.numbers[std::size_t(i)]);
    }
  }
  appendChild(parent, std::move(node));
  return true;
}

bool TreeBuilder::readMaterial(const XDataObject& o, XMaterialSlot& slot) {
  if (o.numbers.size() < 11) return false;
  const auto& n = o.numbers;
  Material& m = slot.values;
  m.diffuse = {float(n[0]), float(n[1]), float(n[2]), float(n[3])};
  if (n[0] == 2.0) m.diffuse.r = 3.0f;
  m.ambient = {float(n[0]), float(n[1]), float(n[2]), float(n[3])};
  m.power = float(n[4]);
  m.specular = {float(n[5]), float(n[6]), float(n[7]), 0};
  m.emissive = {float(n[8]), float(n[9]), float(n[10]), 0};
  // Only the first child is looked at.
  if (!o.children.empty() && !o.children[0].isReference() && typeIs(o.children[0], "TextureFilename") &&
      !o.children[0].strings.empty()) {
    const std::string name = o.children[0].strings[0].substr(0, kTextureNameRead);
    textureStore().addTexture(name, module_);
    slot.textureName = name.substr(0, kXNameChars);
  }
  return true;
}

bool TreeBuilder::readMaterialList(const XDataObject& list, std::size_t faceCount,
                                   std::vector<std::uint32_t>& faceMaterial, XFrameNode& mesh) {
  const auto& n = list.numbers;
  std::size_t materials = 0, faceIndexes = 0;
  if (n.size() < 2 || !wholeAtMost(n[0], 65535, materials) || !wholeAtMost(n[1], double(n.size() - 2), faceIndexes))
    return false;
  if (materials != 1 && faceIndexes == faceCount) {
    for (std::size_t j = 0; j < faceCount; ++j) {
      std::size_t m = 0;
      if (!wholeAtMost(n[2 + j], 65535, m)) return false;
      faceMaterial[j] = std::uint32_t(m);  // above 15: the face is dropped
    }
  }
  std::uint32_t slot = 0;
  for (const XDataObject& child : list.children) {
    const XDataObject* material = &child;
    if (child.isReference()) material = findXObject(all_, child.name);
    else if (!typeIs(child, "Material")) continue;
    if (slot < kXMaxMaterials) {
      if (material && typeIs(*material, "Material")) {
        if (!readMaterial(*material, mesh.materials[slot])) return false;
        mesh.materialCount = std::max(mesh.materialCount, slot + 1);
      }
    }
    ++slot;  // an unresolved one keeps its slot number
  }
  return true;
}

// Unit face normals summed per vertex; short sums face the camera.
void computeNormals(XFrameNode& mesh) {
  std::vector<Vector3> sums(mesh.vertices.size());
  auto at = [&](std::uint16_t i) { return Vector3{mesh.vertices[i].x, mesh.vertices[i].y, mesh.vertices[i].z}; };
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const Vector3 p0 = at(mesh.indices[t]), p1 = at(mesh.indices[t + 1]), p2 = at(mesh.indices[t + 2]);
    Vector3 f = cross(p1 - p0, p2 - p1);
    const float len = length(f);
    if (len > 0) f = (1 / len) * f;
    for (int k = 0; k < 3; ++k) sums[mesh.indices[t + std::size_t(k)]] = sums[mesh.indices[t + std::size_t(k)]] + f;
  }
  for (std::size_t v = 0; v < sums.size(); ++v) {
    Vector3 n{0, 0, 1};
    if (lengthSquared(sums[v]) >= 0.01f) n = (1 / length(sums[v])) * sums[v];
    mesh.vertices[v].nx = n.x, mesh.vertices[v].ny = n.y, mesh.vertices[v].nz = n.z;
  }
}

// Vertices and faces of a mesh's data; false when the counts do not match
// the data or an index lies past the vertices.
bool readGeometry(const std::vector<double>& n, XFrameNode& mesh, std::vector<std::vector<std::uint16_t>>& faces) {
  std::size_t vertexCount = 0;
  if (n.empty() || !wholeAtMost(n[0], 65535, vertexCount) || n.size() < 2 + 3 * vertexCount) return false;
  mesh.vertices.resize(vertexCount);
  for (std::size_t v = 0; v < vertexCount; ++v)
    mesh.vertices[v] = {float(n[1 + 3 * v]), float(n[2 + 3 * v]), float(n[3 + 3 * v]), 0, 0, 0, 0, 0};
  std::size_t at = 1 + 3 * vertexCount;
  // Each face takes at least its count, so no more faces than numbers left.
  std::size_t faceCount = 0;
  if (!wholeAtMost(n[at], double(n.size() - at - 1), faceCount)) return false;
  ++at;
  faces.assign(faceCount, {});
  for (auto& face : faces) {
    std::size_t count = 0;
    if (at >= n.size() || !wholeAtMost(n[at], double(n.size() - at - 1), count)) return false;
    ++at;
    for (std::size_t k = 0; k < count; ++k, ++at) {
      std::size_t index = 0;
      if (vertexCount == 0 || !wholeAtMost(n[at], double(vertexCount - 1), index)) return false;
      face.push_back(std::uint16_t(index));
    }
  }
  return true;
}

// Per-vertex values (normals: 3, texture coordinates: 2) when the list has
// one entry per vertex; a list of another length is ignored. False when
// the list is shorter than it says.
bool readPerVertex(const std::vector<double>& c, std::size_t width, XFrameNode& mesh, bool& taken) {
  std::size_t count = 0;
  if (c.empty() || !wholeAtMost(c[0], double(c.size() - 1) / double(width), count)) return false;
  taken = count == mesh.vertices.size();
  for (std::size_t v = 0; taken && v < mesh.vertices.size(); ++v) {
    XMeshVertex& x = mesh.vertices[v];
    if (width == 3) x.nx = float(c[1 + 3 * v]), x.ny = float(c[2 + 3 * v]), x.nz = float(c[3 + 3 * v]);
    else x.tu = float(c[1 + 2 * v]), x.tv = float(c[2 + 2 * v]);
  }
  return true;
}

// Triangles grouped by material, each group in face order; faces of
// materials above 15 are dropped, faces of more than three corners become fans.
void groupTriangles(const std::vector<std::vector<std::uint16_t>>& faces, const std::vector<std::uint32_t>& faceMaterial,
                    XFrameNode& mesh) {
  for (std::uint32_t m = 0; m < kXMaxMaterials; ++m) {
    for (std::size_t j = 0; j < faces.size(); ++j) {
      const auto& f = faces[j];
      if (faceMaterial[j] != m || f.size() < 3) continue;
      for (std::size_t k = 1; k + 1 < f.size(); ++k) mesh.indices.insert(mesh.indices.end(), {f[0], f[k], f[k + 1]});
      mesh.materials[m].indexCount += std::uint32_t(3 * (f.size() - 2));
      mesh.materialCount = std::max(mesh.materialCount, m + 1);
    }
  }
}

bool TreeBuilder::readMesh(const XDataObject& o, XFrameNode& parent) {
  std::unique_ptr<XFrameNode> mesh = newNode(o.name);
  mesh->isMesh = true;
  std::vector<std::vector<std::uint16_t>> faces;
  if (!readGeometry(o.numbers, *mesh, faces)) return false;
  std::vector<std::uint32_t> faceMaterial(faces.size(), 0);
  bool normals = false;
  for (const XDataObject& child : o.children) {
    if (child.isReference()) continue;
    bool taken = false;
    if (typeIs(child, "MeshMaterialList")) {
      if (!readMaterialList(child, faces.size(), faceMaterial, *mesh)) return false;
    } else if (typeIs(child, "MeshNormals")) {
      if (!readPerVertex(child.numbers, 3, *mesh, taken)) return false;
      normals = normals || taken;
    } else if (typeIs(child, "MeshTextureCoords")) {
      if (!readPerVertex(child.numbers, 2, *mesh, taken)) return false;
    }
  }
  groupTriangles(faces, faceMaterial, *mesh);
  if (!normals) computeNormals(*mesh);
  appendChild(parent, std::move(mesh));
  return true;
}

void forgetTextures(XFrameNode& node) {
  for (std::uint32_t m = 0; m < node.materialCount && m < kXMaxMaterials; ++m)
    if (!node.materials[m].textureName.empty()) textureStore().removeTexture(node.materials[m].textureName);
}

void forgetTreeTextures(XFrameNode* node) {
  for (; node; node = node->nextSibling.get()) {
    forgetTextures(*node);
    forgetTreeTextures(node->firstChild.get());
  }
}

XFrameNode* findIn(XFrameNode* node, const char* name) {
  for (; node; node = node->nextSibling.get()) {
    if (equalsIgnoringCase(node->name, name)) return node;
    if (XFrameNode* inner = findIn(node->firstChild.get(), name)) return inner;
  }
  return nullptr;
}

}  // namespace

XFrameNode::~XFrameNode() {
  // Long sibling chains are unlinked one by one.
  while (nextSibling) nextSibling = std::move(nextSibling->nextSibling);
}

Status XMeshFile::load(const std::string& name) {
  unload();
  const ResourceModule program = ResourceModule::program();
  const ResourceModule& from = module ? *module : program;
  if (auto resource = from.find("RCDATA", name)) return loadBytes(*resource);
  std::ifstream in(pathFromUtf8(name), std::ios::binary);  // UTF-8 names, wide on Windows
  if (!in) return kXFileNotFound;
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return loadBytes(bytes);
}

Status XMeshFile::loadBytes(std::span<const std::uint8_t> bytes) {
  unload();
  std::vector<XDataObject> objects;
  if (Status s = parseXFile(bytes, objects); s < 0) return s;
  root_ = newNode("D3DFile_Root");
  TreeBuilder builder(objects, module ? &*module : nullptr);
  for (const XDataObject& o : objects) {
    const bool ok = typeIs(o, "Frame") ? builder.readFrame(o, *root_) : typeIs(o, "Mesh") ? builder.readMesh(o, *root_) : true;
    if (!ok) {
      unload();
      return kXFileBadValue;
    }
  }
  return S_OK;
}

void XMeshFile::unload() {
  if (!root_) return;
  forgetTreeTextures(root_.get());
  root_.reset();
}

XFrameNode* XMeshFile::findFrame(const char* name) {
  if (!name) return root_.get();
  return findIn(root_.get(), name);
}

void XMeshFile::draw(RenderMaterial& material, bool wireframe, bool useFileMaterials) {
  if (!root_ || !sceneDevice()) return;
  RenderDevice& device = *sceneDevice().device;
  device.setRenderState(RenderState::AlphaBlendEnable, 1);
  device.setRenderState(RenderState::SrcBlend, D3DBLEND_SRCALPHA);
  device.setRenderState(RenderState::DestBlend, D3DBLEND_INVSRCALPHA);
  drawNode(*root_, material, wireframe, useFileMaterials);
}

void XMeshFile::drawNode(XFrameNode& first, RenderMaterial& material, bool wireframe, bool useFileMaterials) {
  RenderDevice& device = *sceneDevice().device;
  for (XFrameNode* node = &first; node; node = node->nextSibling.get()) {
    std::uint32_t handle = 0;
    material.getHandle(device, handle);
    device.setLightState(LightState::Material, handle);
    std::uint32_t start = 0;
    for (std::uint32_t m = 0; node->isMesh && m < node->materialCount; ++m) {
      const XMaterialSlot& slot = node->materials[m];
      if (slot.indexCount == 0) continue;
      RenderSurface texture;
      if (!slot.textureName.empty()) {
        texture = wireframe ? RenderSurface{} : textureStore().getTexture(slot.textureName);
        device.setTexture(0, texture);
      }
      material.setMaterial(useFileMaterials ? slot.values : meshMaterial(sceneState(), wireframe));
      const std::uint16_t* indices = node->indices.data() + start;
      const auto vertexCount = std::uint32_t(node->vertices.size());
      if (wireframe) {
        device.drawIndexedPrimitive(PrimitiveType::LineList, D3DFVF_VERTEX, node->vertices.data(), vertexCount, indices,
                                    slot.indexCount & ~1u, 0);
      } else if (texture) {
        device.drawIndexedPrimitive(PrimitiveType::TriangleList, D3DFVF_VERTEX, node->vertices.data(), vertexCount,
                                    indices, slot.indexCount, D3DDP_DONOTCLIP | D3DDP_DONOTUPDATEEXTENTS);
      }
      device.setTexture(0, RenderSurface{});
      start += slot.indexCount;
    }
    if (node->firstChild) {
      RenderMatrix saved;
      device.getTransform(TransformState::World, saved);
      device.setTransform(TransformState::World, multiply(node->matrix, saved));
      drawNode(*node->firstChild, material, wireframe, useFileMaterials);
      device.setTransform(TransformState::World, saved);
    }
  }
}

}  // namespace wavenel
