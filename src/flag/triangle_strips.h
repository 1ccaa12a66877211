#pragma once
// A triangle list as one triangle strip, its pieces joined through
// degenerate triangles; every triangle keeps its winding.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace wavenel {

std::vector<std::uint16_t> stripify(std::span<const std::uint16_t> triangles, std::size_t vertexCount);

}  // namespace wavenel
