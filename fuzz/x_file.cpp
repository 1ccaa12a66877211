// The .x reader and the mesh tree built from it, on bytes of any content
// (text and binary files alike).

#include <span>

#include "fuzz_input.h"
#include "scene/x_mesh.h"

using namespace wavenel;

namespace {

// Every index of every mesh in the tree must name one of its vertices,
// or drawing would read past them.
void checkTree(const XFrameNode* node) {
  for (; node; node = node->nextSibling.get()) {
    for (std::uint16_t index : node->indices) {
      if (index >= node->vertices.size()) __builtin_trap();
      fuzz::consume(index);
    }
    checkTree(node->firstChild.get());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  XMeshFile file;
  if (file.loadBytes(std::span<const std::uint8_t>(data, size)) == 0) {
    checkTree(file.root());
    fuzz::consume(file.findFrame("WholeFish") != nullptr);
  }
  return 0;
}
