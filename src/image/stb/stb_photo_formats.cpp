// The Windows build has no HEIF or WebP decoder: such photos are listed
// but cannot be shown.

#include "image/image_format.h"

namespace wavenel {

bool buildDecodesHeif(PictureFormat) { return false; }
bool buildDecodesWebp() { return false; }

std::int32_t probeHeif(const ImageSource&, const std::string&, std::int32_t&, std::int32_t&, std::int32_t&) {
  return kImageFailed;
}
std::int32_t probeWebp(const ImageSource&, const std::string&, std::int32_t&, std::int32_t&, std::int32_t&) {
  return kImageFailed;
}
std::int32_t decodeHeifFrom(const ImageSource&, const std::string&, PixelImage&, const ImageBound&) {
  return kImageFailed;
}
std::int32_t decodeWebpFrom(const ImageSource&, const std::string&, PixelImage&, const ImageBound&) {
  return kImageFailed;
}

}  // namespace wavenel
