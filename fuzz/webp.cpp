// The WebP reader (libwebp); see photo_format.h.

#include "photo_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return wavenel::fuzz::readPhotoInput("picture.webp", data, size);
}
