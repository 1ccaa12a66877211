// The strips of the Linux build: meshoptimizer's.
#include <meshoptimizer.h>

#include "flag/triangle_strips.h"

namespace wavenel {

std::vector<std::uint16_t> stripify(std::span<const std::uint16_t> triangles, std::size_t vertexCount) {
  std::vector<std::uint16_t> strip(meshopt_stripifyBound(triangles.size()));
  // Restart index 0 asks for strips joined through degenerate triangles.
  const std::size_t count =
      meshopt_stripify<std::uint16_t>(strip.data(), triangles.data(), triangles.size(), vertexCount, 0);
  strip.resize(count);
  return strip;
}

}  // namespace wavenel
