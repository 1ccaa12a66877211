// The catalogue's parseFlagData on a payload of any content, twice, then the lookups
// on the result.

#include "catalog_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return wavenel::fuzz::parseTwiceAndWalk(wavenel::parseFlagData, data, size);
}
