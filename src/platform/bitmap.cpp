#include "platform/bitmap.h"

#include <cassert>

namespace wavenel {

Bitmap::Bitmap(int width, int height) {
  if (width <= 0 || height <= 0) return;
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), argb(255, 0, 0, 0));
}

std::span<std::uint32_t> Bitmap::row(int y) {
  assert(y >= 0 && y < height_);
  return std::span<std::uint32_t>(pixels_).subspan(index(0, y), static_cast<std::size_t>(width_));
}

std::span<const std::uint32_t> Bitmap::row(int y) const {
  assert(y >= 0 && y < height_);
  return std::span<const std::uint32_t>(pixels_).subspan(index(0, y), static_cast<std::size_t>(width_));
}

}  // namespace wavenel
