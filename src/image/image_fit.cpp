// Pictures reduced to the size their caller will use.

#include <algorithm>
#include <vector>

#include "image/image_backend.h"

namespace wavenel {

ImageSize fittedSize(std::uint64_t width, std::uint64_t height, const ImageBound& bound) {
  const std::uint64_t bw = static_cast<std::uint64_t>(std::max(1, bound.width));
  const std::uint64_t bh = static_cast<std::uint64_t>(std::max(1, bound.height));
  if (width == 0 || height == 0) return {};
  if (width <= bw && height <= bh) return {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
  // The side that overflows most sets the scale; the other is rounded.
  if (width * bh >= height * bw)
    return {static_cast<std::uint32_t>(bw), static_cast<std::uint32_t>(std::max<std::uint64_t>(1, (height * bw + width / 2) / width))};
  return {static_cast<std::uint32_t>(std::max<std::uint64_t>(1, (width * bh + height / 2) / height)), static_cast<std::uint32_t>(bh)};
}

void reduceToFit(PixelImage& image, const ImageBound& bound) {
  if (image.bitsPerPixel != 24 && image.bitsPerPixel != 32) return;
  if (image.width <= 0 || image.height <= 0) return;
  const std::size_t w = static_cast<std::size_t>(image.width), h = static_cast<std::size_t>(image.height);
  const ImageSize size = fittedSize(w, h, bound);
  if (size.width == w && size.height == h) return;
  const std::size_t n = static_cast<std::size_t>(image.bitsPerPixel / 8);
  const std::size_t width = size.width, height = size.height, rowLength = alignRow(width * n);
  const std::size_t inLength = static_cast<std::size_t>(image.rowLength);
  PixelBuffer out(rowLength * height);
  std::vector<std::uint32_t> sums(width * n);
  // Output row oy takes source rows [y0, y1), column ox columns [x0, x1);
  // rows are bottom-up in both, which keeps the mapping the same.
  for (std::size_t oy = 0; oy < height; ++oy) {
    const std::size_t y0 = oy * h / height, y1 = std::max(y0 + 1, (oy + 1) * h / height);
    std::fill(sums.begin(), sums.end(), 0u);
    for (std::size_t y = y0; y < y1; ++y) {
      const unsigned char* row = image.pixels.data() + y * inLength;
      for (std::size_t ox = 0; ox < width; ++ox) {
        const std::size_t x0 = ox * w / width, x1 = std::max(x0 + 1, (ox + 1) * w / width);
        for (std::size_t x = x0; x < x1; ++x)
          for (std::size_t c = 0; c < n; ++c) sums[ox * n + c] += row[x * n + c];
      }
    }
    unsigned char* to = out.data() + oy * rowLength;
    for (std::size_t ox = 0; ox < width; ++ox) {
      const std::size_t x0 = ox * w / width, x1 = std::max(x0 + 1, (ox + 1) * w / width);
      const std::uint32_t count = static_cast<std::uint32_t>((y1 - y0) * (x1 - x0));
      for (std::size_t c = 0; c < n; ++c) to[ox * n + c] = static_cast<unsigned char>((sums[ox * n + c] + count / 2) / count);
    }
    std::fill(to + width * n, to + rowLength, 0);
  }
  image.pixels = std::move(out);
  image.width = static_cast<std::int32_t>(width);
  image.height = static_cast<std::int32_t>(height);
  image.rowLength = static_cast<std::int32_t>(rowLength);
}

}  // namespace wavenel
