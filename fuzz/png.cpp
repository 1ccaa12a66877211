// The Png decoder, its probe and both loaders on bytes of any content:
// from a loose file (read piecewise) and from a stored archive file (one
// memory block). Whatever decodes must hold the rows it claims.

#include "fuzz_input.h"
#include "library/flag_archive.h"
#include "image/image_decoders.h"

using namespace wavenel;

namespace {

// A header can claim a size whose decode takes seconds of the fuzzer's
// time on any data: those are probed only, except thin panoramas, which
// reach the scaled-down decode cheaply.
bool worthDecoding(const ResourceModule& module, const std::string& name) {
  std::int32_t width = 0, height = 0, depth = 0;
  if (probePng(module, name, width, height, depth) != kImageOk) return true;
  const std::int64_t pixels = std::int64_t{width} * height;
  return pixels <= (std::int64_t{1} << 22) || (width > kMaxImageSide && height <= 64);
}

void decodeAll(const ResourceModule& module, const std::string& name) {
  if (!worthDecoding(module, name)) return;
  PixelImage image;
  if (decodePng(module, name, image) == kImageOk) {
    const std::size_t rows = static_cast<std::size_t>(image.rowLength) * static_cast<std::size_t>(image.height);
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() < rows) __builtin_trap();
    fuzz::consume(image.pixels[rows - 1]);
  }
  std::int32_t width = 0, height = 0, depth = 0;
  fuzz::consume(static_cast<std::uint64_t>(probePng(module, name, width, height, depth)));
  PixelBuffer pixels;
  if (loadPngPixels(module, name, pixels, width, height)) {
    if (pixels.size() != std::size_t(width) * std::size_t(height) * 4) __builtin_trap();
    fuzz::consume(pixels.back());
  }
  std::optional<Bitmap> bitmap;
  fuzz::consume(static_cast<std::uint64_t>(loadPngBitmap(module, name, bitmap)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ResourceModule module = ResourceModule::program();
  const std::string path = fuzz::writeInput("picture.png", data, size);
  decodeAll(module, path);
  archiveFiles().clear();
  archiveFiles().add({"stored.png", static_cast<std::int32_t>(size), 0, std::make_shared<const std::string>(path)});
  decodeAll(module, "stored.png");
  archiveFiles().clear();
  return 0;
}
