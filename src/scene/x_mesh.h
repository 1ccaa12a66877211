#pragma once
// A mesh hierarchy loaded from a .x file (found first among a module's
// RCDATA resources, then as a file): frames with their matrices, and
// meshes with vertices, triangles grouped by material, normals and texture
// coordinates. Textures named by materials go to the texture store.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/resource_module.h"
#include "platform/render_system.h"

namespace wavenel {

inline constexpr std::size_t kXNameChars = 79;
inline constexpr std::uint32_t kXMaxMaterials = 16;

// Position, normal and one texture pair: the vertex format 0x112.
struct XMeshVertex {
  float x = 0, y = 0, z = 0;
  float nx = 0, ny = 0, nz = 0;
  float tu = 0, tv = 0;
};
static_assert(sizeof(XMeshVertex) == 32);

struct XMaterialSlot {
  Material values;
  std::string textureName;    // at most 79 characters; empty without texture
  std::uint32_t indexCount = 0;  // indices of this material's triangles
};

struct XFrameNode {
  std::string name;
  std::unique_ptr<XFrameNode> nextSibling, firstChild;
  RenderMatrix matrix;  // relative to the parent, row-vector convention
  bool isMesh = false;
  std::vector<XMeshVertex> vertices;
  std::vector<std::uint16_t> indices;  // three per triangle, grouped by material
  std::uint32_t materialCount = 0;
  std::array<XMaterialSlot, kXMaxMaterials> materials;

  ~XFrameNode();  // siblings are freed without recursion
};

class XMeshFile {
 public:
  XMeshFile() = default;
  ~XMeshFile() { unload(); }
  XMeshFile(const XMeshFile&) = delete;
  XMeshFile& operator=(const XMeshFile&) = delete;

  // 0 on success; an error leaves no tree.
  Status load(const std::string& name);
  // Loads from bytes already at hand (the same rules).
  Status loadBytes(std::span<const std::uint8_t> bytes);
  void unload();
  // Draws the tree with the shared material (blending on); the file's own
  // materials only when useFileMaterials.
  void draw(RenderMaterial& material, bool wireframe, bool useFileMaterials);
  // With no name the root; else the first node, depth first, of that name (any case).
  XFrameNode* findFrame(const char* name);

  std::optional<ResourceModule> module;  // none: the program's resources
  XFrameNode* root() { return root_.get(); }

 private:
  void drawNode(XFrameNode& node, RenderMaterial& material, bool wireframe, bool useFileMaterials);
  std::unique_ptr<XFrameNode> root_;
};

}  // namespace wavenel
