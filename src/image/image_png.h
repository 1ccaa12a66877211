#pragma once
// Inside the image loaders: the PNG decode with one shortcut for the
// pixel loader.

#include <string>

#include "image/image_decoders.h"

namespace wavenel {

// decodePng; with forPixels32 (the pixel loader), 8-bit RGB pictures
// come out as rows of blue, green, red, 255 (32 bits per pixel), which is
// what the 24-bit conversion would make of them, and 8-bit RGBA ones are
// swapped to blue first by our own word pass instead of libpng's byte
// pass: both inside libpng's row buffer while the row is in cache.
std::int32_t decodePngRows(const ResourceModule& module, const std::string& name, PixelImage& image,
                           bool forPixels32);

}  // namespace wavenel
