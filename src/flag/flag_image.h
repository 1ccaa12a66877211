#pragma once
// Image helpers of the flag object.

#include <cstdint>
#include <vector>

#include "flag/flag_cloth.h"

namespace wavenel {

// Half as wide (across) and/or half as high (up), rounded up; each pixel
// the mean of the pixels it replaces.
FlagImage halveImage(const FlagImage& image, bool across, bool up);

// width x height words sampled from image by nearest pixel.
std::vector<std::uint32_t> resampleNearest(const FlagImage& image, int width, int height);

}  // namespace wavenel
