#pragma once
// Rasterising SVG artwork with librsvg and reading and writing PNG files
// with libpng, for the archive builder.

#include <cstdint>
#include <string>
#include <vector>

#include "flagpack/archive_writer.h"

namespace wavenel::pack {

// Pixels in RGBA order with straight (not premultiplied) alpha, row-major.
struct Image {
  int width = 0;   // pixels
  int height = 0;  // pixels
  std::vector<std::uint8_t> rgba;

  std::uint8_t* at(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  bool opaque() const;
};

// The artwork's own size in pixels: its width and height, or its viewBox
// when it names none. Throws std::runtime_error when the SVG cannot be parsed.
struct SvgSize {
  double width = 0;
  double height = 0;
};
SvgSize svgSize(const std::string& svg);

// The whole artwork stretched exactly onto width x height pixels.
Image renderSvg(const std::string& svg, int width, int height);

// Pixel size of artwork of the given size scaled so that its longer side is
// `longSide` pixels (the shorter side at least 1).
void fitSize(const SvgSize& size, int longSide, int& width, int& height);

// An icon: the artwork fitted into a transparent square of `box` pixels,
// centred, with a faint outline around an opaque rectangle so that white
// flags stand out on a white list.
Image renderIcon(const std::string& svg, int box);

// PNG with 8-bit channels (RGB when every pixel is opaque, else RGBA).
Bytes encodePng(const Image& image);
// Throws std::runtime_error on a file libpng cannot read.
Image decodePng(const Bytes& png);

// Copies `source` onto `target` at (x, y), blending by the source's alpha.
void blit(Image& target, const Image& source, int x, int y);

}  // namespace wavenel::pack
