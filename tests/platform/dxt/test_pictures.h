#pragma once
// Pictures for the DXT codings' quality checks, drawn by the tests, and
// the error a coding leaves in them.

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/pixel_formats.h"

namespace wavenel::test {

struct RgbaPicture {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // tightly packed, row by row
};

// Smooth ramps in every channel, alpha included: what banding shows in.
inline RgbaPicture gradientPicture(std::uint32_t width, std::uint32_t height) {
  RgbaPicture p{width, height, {}};
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const double u = double(x) / (width - 1), v = double(y) / (height - 1);
      for (double c : {255 * u, 255 * v, 255 * (1 - u) * v, 255 * (0.5 + 0.5 * u * v)})
        p.rgba.push_back(std::uint8_t(std::lround(c)));
    }
  return p;
}

// Like a photo: soft shapes of unrelated colour, hard edges between
// them, and grain (a fixed hash, the same on every system).
inline RgbaPicture photoLikePicture(std::uint32_t width, std::uint32_t height) {
  RgbaPicture p{width, height, {}};
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const double u = double(x) / width, v = double(y) / height;
      const double sky = 0.5 + 0.5 * std::sin(6.0 * u + 2.0 * v);
      const bool ground = v > 0.6 + 0.1 * std::sin(11.0 * u);
      const bool disc = (u - 0.3) * (u - 0.3) + (v - 0.35) * (v - 0.35) < 0.02;
      std::uint32_t h = x * 73856093u ^ y * 19349663u;
      h = (h ^ (h >> 13)) * 0x5bd1e995u;
      const double grain = double(h >> 24 & 31) - 16;
      double r = 90 + 120 * sky, g = 140 + 90 * v, b = 230 - 60 * sky;
      if (ground) r = 70 + 60 * u, g = 110 + 40 * std::sin(30.0 * u * v), b = 40;
      if (disc) r = 250, g = 220, b = 90;
      const double a = 255 * (0.5 + 0.5 * std::cos(4.0 * u + 3.0 * v));
      for (double c : {r + grain, g + grain, b + grain / 2, a})
        p.rgba.push_back(std::uint8_t(std::lround(std::fmin(255.0, std::fmax(0.0, c)))));
    }
  return p;
}

// Root mean square differences, 0..255: of the colour channels where the
// format shows colour (DXT1: pixels of alpha 128 or more), and of alpha
// against what the format can hold (DXT1: 0 below 128, else 255).
struct CodingError {
  double colour = 0, alpha = 0;
};

inline CodingError codingError(FormatKind kind, const RgbaPicture& in, const std::vector<std::uint8_t>& out) {
  double colour = 0, alpha = 0;
  std::size_t shown = 0;
  for (std::size_t i = 0; i < in.rgba.size(); i += 4) {
    const bool dxt1 = kind == FormatKind::Dxt1;
    const int wantAlpha = dxt1 ? (in.rgba[i + 3] < 128 ? 0 : 255) : in.rgba[i + 3];
    alpha += double(out[i + 3] - wantAlpha) * (out[i + 3] - wantAlpha);
    if (dxt1 && wantAlpha == 0) continue;
    for (int k = 0; k < 3; ++k) colour += double(out[i + k] - in.rgba[i + k]) * (out[i + k] - in.rgba[i + k]);
    ++shown;
  }
  const double pixels = double(in.rgba.size() / 4);
  return {shown ? std::sqrt(colour / double(3 * shown)) : 0.0, std::sqrt(alpha / pixels)};
}

}  // namespace wavenel::test
