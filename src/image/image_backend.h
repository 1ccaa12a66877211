#pragma once
// What each decoder library (libpng and libjpeg on Linux, stb_image on
// Windows) does for the loaders: decode one picture from its source.
// Opening the source, the memory limits and clearing a failed result are
// the loaders' own (image_decoding.cpp).

#include <cstdint>
#include <string>

#include "image/image_decoders.h"
#include "image/image_source.h"

namespace wavenel {

// The PNG decode of decodePngRows; may throw std::bad_alloc.
std::int32_t decodePngFrom(const ImageSource& source, const std::string& name, PixelImage& image, bool forPixels32);
// The JPEG decode of decodeJpeg; may throw std::bad_alloc.
std::int32_t decodeJpegFrom(const ImageSource& source, const std::string& name, PixelImage& image);

// The same with a failure from lack of memory turned into kImageFailed,
// and no pixels left behind by a failure.
std::int32_t decodePngSource(const ImageSource& source, const std::string& name, PixelImage& image, bool forPixels32);
std::int32_t decodeJpegSource(const ImageSource& source, const std::string& name, PixelImage& image);

}  // namespace wavenel
