#pragma once
// Image helpers of the flag object.

#include <cstdint>
#include <vector>

#include "flag/flag_cloth.h"

namespace wavenel {

// Half the size (rounded up), each pixel the mean of its 2 x 2 block.
FlagImage halveImage(const FlagImage& image);

// width x height words sampled from image by nearest pixel.
std::vector<std::uint32_t> resampleNearest(const FlagImage& image, int width, int height);

}  // namespace wavenel
