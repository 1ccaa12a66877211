#pragma once
// A screen bitmap: an owned, opaque 32-bit image, top row first, that the
// configuration dialog and the preview can show and the texture store can
// copy into a surface.

#include <cstdint>
#include <span>
#include <vector>

namespace wavenel {

class Bitmap {
 public:
  Bitmap() = default;
  // A width x height image (pixels) of opaque black; negative sizes give an empty one.
  Bitmap(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return pixels_.empty(); }

  // Pixels are 0xAARRGGBB words (in memory: blue, green, red, alpha on a
  // little-endian machine); row y = 0 is the top, rows are width words apart.
  std::uint32_t pixel(int x, int y) const { return pixels_[index(x, y)]; }
  void setPixel(int x, int y, std::uint32_t argb) { pixels_[index(x, y)] = argb; }
  std::span<std::uint32_t> row(int y);
  std::span<const std::uint32_t> row(int y) const;
  std::span<const std::uint32_t> pixels() const { return pixels_; }

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

// 0xAARRGGBB from its parts.
constexpr std::uint32_t argb(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return std::uint32_t{a} << 24 | std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
}

}  // namespace wavenel
