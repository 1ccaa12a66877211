#pragma once
// What a picture of the real program shows.

#include <string>

namespace wavenel::test {

// The share of a PNG file's pixels that are the red of a flag (Canada's),
// which neither the sky, the clouds nor the pole have; -1 when unreadable.
double flagRedShare(const std::string& pngFile);

}  // namespace wavenel::test
