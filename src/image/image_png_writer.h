#pragma once
// Writes a screen bitmap as an 8-bit RGB PNG file.

#include <string>

#include "platform/bitmap.h"

namespace wavenel {

// False (and no file left behind) when the file cannot be written.
bool writePngFile(const Bitmap& bitmap, const std::string& path);

}  // namespace wavenel
