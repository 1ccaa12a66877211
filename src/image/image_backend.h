#pragma once
// What each decoder library (libpng and libjpeg on Linux, stb_image on
// Windows) does for the loaders: decode one picture from its source.
// Opening the source, the memory limits and clearing a failed result are
// the loaders' own (image_decoding.cpp).

#include <cstdint>
#include <string>
#include <vector>

#include "image/image_decoders.h"
#include "image/image_source.h"

namespace wavenel {

// Every decoder keeps the contract of ImageBound (image_decoders.h).

// The PNG decode of decodePngRows; may throw std::bad_alloc.
std::int32_t decodePngFrom(const ImageSource& source, const std::string& name, PixelImage& image, bool forPixels32,
                           const ImageBound& bound);
// The JPEG decode of decodeJpeg; may throw std::bad_alloc.
std::int32_t decodeJpegFrom(const ImageSource& source, const std::string& name, PixelImage& image,
                            const ImageBound& bound);

// The same with a failure from lack of memory turned into kImageFailed,
// and no pixels left behind by a failure.
std::int32_t decodePngSource(const ImageSource& source, const std::string& name, PixelImage& image, bool forPixels32,
                             const ImageBound& bound = {});
std::int32_t decodeJpegSource(const ImageSource& source, const std::string& name, PixelImage& image,
                              const ImageBound& bound = {});

struct ImageSize {
  std::uint32_t width = 0, height = 0;
};
// The size a width x height picture takes within bound, aspect kept, at
// least 1 x 1; its own size when it fits.
ImageSize fittedSize(std::uint64_t width, std::uint64_t height, const ImageBound& bound);
// A picture reduced by area averages to size as its rows come, top row
// first, so that only the reduced picture is held: rows of channels bytes
// per pixel in, bottom-up padded rows of the same channels out.
class RowReducer {
 public:
  RowReducer(std::uint32_t width, std::uint32_t height, std::uint32_t channels, ImageSize size, PixelImage& image);
  void addRow(const unsigned char* row);

 private:
  PixelImage* image_;
  std::uint32_t width_, height_, n_;
  ImageSize size_;
  std::uint32_t row_ = 0, bandRows_ = 0;
  std::vector<std::uint32_t> column_;       // output column of each input column
  std::vector<std::uint32_t> columnCount_;  // input columns per output column
  std::vector<std::uint64_t> sums_;         // per output sample of the band
};

// The decoded rows reduced by area averages to fittedSize (rows of 24 or
// 32 bits; others are left as they are). A picture that fits is untouched.
void reduceToFit(PixelImage& image, const ImageBound& bound);

}  // namespace wavenel
