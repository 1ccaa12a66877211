#include "platform/text_renderer.h"

#include <algorithm>

namespace wavenel {

void blendMask(const TextMask& mask, int x0, int y0, std::uint32_t colour, std::uint32_t* pixels, int width,
               int height, int pitchWords) {
  const std::uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  for (int y = std::max(0, -y0); y < mask.height && y0 + y < height; ++y) {
    std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y0 + y) * pitchWords;
    for (int x = std::max(0, -x0); x < mask.width && x0 + x < width; ++x) {
      const std::uint32_t a =
          mask.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(mask.width) + static_cast<std::size_t>(x)];
      if (!a) continue;
      std::uint32_t& p = row[x0 + x];
      auto mix = [a](std::uint32_t dst, std::uint32_t src) { return (src * a + dst * (255 - a) + 127) / 255; };
      p = (p & 0xFF000000u) | mix((p >> 16) & 0xFF, r) << 16 | mix((p >> 8) & 0xFF, g) << 8 | mix(p & 0xFF, b);
    }
  }
}

}  // namespace wavenel
