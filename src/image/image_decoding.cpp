#include <new>

#include "image/image_backend.h"
#include "image/image_png.h"
#include "platform/status.h"

namespace wavenel {
namespace {

// A picture too large for the memory left fails like a broken one, and a
// failed decode leaves no pixels behind.
template <class Decode>
std::int32_t guarded(PixelImage& image, Decode decode) {
  std::int32_t result = kImageFailed;
  try {
    result = decode();
  } catch (const std::bad_alloc&) {
    result = kImageFailed;
  }
  if (result != kImageOk) image.pixels = {};
  return result;
}

bool hasDot(const std::string& name) { return name.find('.') != std::string::npos; }

}  // namespace

std::int32_t decodePngSource(const ImageSource& source, const std::string& name, PixelImage& image, bool forPixels32,
                             const ImageBound& bound) {
  image.pixels.clear();
  return guarded(image, [&] { return decodePngFrom(source, name, image, forPixels32, bound); });
}

std::int32_t decodeJpegSource(const ImageSource& source, const std::string& name, PixelImage& image,
                              const ImageBound& bound) {
  image.pixels.clear();
  return guarded(image, [&] { return decodeJpegFrom(source, name, image, bound); });
}

std::int32_t decodePngRows(const ResourceModule& module, const std::string& name, PixelImage& image,
                           bool forPixels32) {
  image.pixels.clear();
  std::optional<ImageSource> source = openImageSource(module, name);
  if (!source) return kImageFailed;
  return decodePngSource(*source, name, image, forPixels32);
}

std::int32_t decodePng(const ResourceModule& module, const std::string& name, PixelImage& image) {
  return decodePngRows(module, name, image, false);
}

std::int32_t decodePngBytes(std::span<const unsigned char> bytes, PixelImage& image) {
  image.pixels.clear();
  ImageSource source;
  source.resource = bytes;
  return guarded(image, [&] { return decodePngFrom(source, "(picture in memory)", image, false, {}); });
}

// The backends probe a source; a name is looked up the same way for both.
std::int32_t probeJpeg(const ResourceModule& module, const std::string& name, std::int32_t& width,
                       std::int32_t& height, std::int32_t& bits) {
  if (!hasDot(name)) return E_NOTIMPL;
  width = height = 0;
  bits = 24;
  std::optional<ImageSource> source = openImageSource(module, name);
  return source ? probeJpeg(*source, name, width, height, bits) : kImageFailed;
}

std::int32_t probePng(const ResourceModule& module, const std::string& name, std::int32_t& width,
                      std::int32_t& height, std::int32_t& bitDepth) {
  std::optional<ImageSource> source = openImageSource(module, name);
  return source ? probePng(*source, name, width, height, bitDepth) : kImageFailed;
}

std::int32_t decodeJpeg(const ResourceModule& module, const std::string& name, PixelImage& image) {
  if (!hasDot(name)) return E_NOTIMPL;
  image.pixels.clear();
  std::optional<ImageSource> source = openImageSource(module, name);
  if (!source) return kImageFailed;
  return decodeJpegSource(*source, name, image);
}

}  // namespace wavenel
