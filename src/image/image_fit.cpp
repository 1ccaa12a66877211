// Pictures reduced to the size their caller will use.

#include <algorithm>
#include <cmath>
#include <vector>

#include "image/image_backend.h"

namespace wavenel {

ImageSize fittedSize(std::uint64_t width, std::uint64_t height, const ImageBound& bound) {
  const std::uint64_t bw = static_cast<std::uint64_t>(std::max(1, bound.width));
  const std::uint64_t bh = static_cast<std::uint64_t>(std::max(1, bound.height));
  const double pixels = static_cast<double>(std::max<std::int64_t>(1, bound.pixels));
  if (width == 0 || height == 0) return {};
  const double w = static_cast<double>(width), h = static_cast<double>(height);
  // The tightest of the three limits sets the scale; a picture within all
  // of them keeps its size.
  const double scale = std::min({1.0, static_cast<double>(bw) / w, static_cast<double>(bh) / h, std::sqrt(pixels / (w * h))});
  if (scale >= 1.0) return {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
  auto side = [&](double v, std::uint64_t most) {
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(static_cast<std::uint64_t>(v * scale + 0.5), 1, most));
  };
  ImageSize size{side(w, bw), side(h, bh)};
  // Rounding up may pass the pixel limit by a row or column.
  while (std::uint64_t{size.width} * size.height > static_cast<std::uint64_t>(pixels) && size.width > 1 && size.height > 1)
    (size.width >= size.height ? size.width : size.height) -= 1;
  return size;
}

RowReducer::RowReducer(std::uint32_t width, std::uint32_t height, std::uint32_t channels, ImageSize size,
                       PixelImage& image)
    : image_(&image), width_(width), height_(height), n_(channels), size_(size) {
  const std::size_t rowLength = alignRow(std::size_t{size.width} * n_);
  image.pixels.assign(rowLength * size.height, 0);
  image.width = static_cast<std::int32_t>(size.width);
  image.height = static_cast<std::int32_t>(size.height);
  image.rowLength = static_cast<std::int32_t>(rowLength);
  image.headerBitsPerPixel = image.bitsPerPixel = static_cast<std::int32_t>(8 * n_);
  column_.resize(width);
  columnCount_.assign(size.width, 0);
  for (std::uint32_t x = 0; x < width; ++x) {
    column_[x] = static_cast<std::uint32_t>(std::uint64_t{x} * size.width / width);
    ++columnCount_[column_[x]];
  }
  sums_.assign(std::size_t{size.width} * n_, 0);
}

void RowReducer::addRow(const unsigned char* row) {
  if (row_ >= height_) return;
  for (std::uint32_t x = 0; x < width_; ++x)
    for (std::uint32_t c = 0; c < n_; ++c) sums_[std::size_t{column_[x]} * n_ + c] += row[std::size_t{x} * n_ + c];
  ++row_;
  ++bandRows_;
  // The band of output row `out` ends where the next one's first row is.
  const std::uint32_t out = static_cast<std::uint32_t>(std::uint64_t{row_ - 1} * size_.height / height_);
  const bool bandEnds = row_ == height_ || std::uint64_t{row_} * size_.height / height_ != out;
  if (!bandEnds) return;
  unsigned char* to = image_->pixels.data() + std::size_t{size_.height - 1 - out} * std::size_t(image_->rowLength);
  for (std::uint32_t ox = 0; ox < size_.width; ++ox) {
    const std::uint64_t count = std::uint64_t{bandRows_} * columnCount_[ox];
    for (std::uint32_t c = 0; c < n_; ++c) {
      std::uint64_t& sum = sums_[std::size_t{ox} * n_ + c];
      to[std::size_t{ox} * n_ + c] = static_cast<unsigned char>(count ? (sum + count / 2) / count : 0);
      sum = 0;
    }
  }
  bandRows_ = 0;
}

void reduceToFit(PixelImage& image, const ImageBound& bound) {
  if (image.bitsPerPixel != 24 && image.bitsPerPixel != 32) return;
  if (image.width <= 0 || image.height <= 0) return;
  const auto w = static_cast<std::uint32_t>(image.width), h = static_cast<std::uint32_t>(image.height);
  const ImageSize size = fittedSize(w, h, bound);
  if (size.width == w && size.height == h) return;
  PixelImage out;
  out.palette = image.palette;
  RowReducer reducer(w, h, static_cast<std::uint32_t>(image.bitsPerPixel / 8), size, out);
  const std::size_t rowLength = static_cast<std::size_t>(image.rowLength);
  for (std::uint32_t y = 0; y < h; ++y) reducer.addRow(image.pixels.data() + std::size_t{h - 1 - y} * rowLength);
  image = std::move(out);
}

}  // namespace wavenel
