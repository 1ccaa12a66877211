// WebP photos on libwebp. A loose file is fed to the decoder piece by
// piece, so only the picture and not the whole file is held.

#include <webp/decode.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "image/image_backend.h"
#include "image/image_format.h"
#include "platform/debug_output.h"

namespace wavenel {
namespace {

// Pieces of a loose file handed to the decoder.
constexpr std::size_t kFeedBytes = 64 * 1024;

// libwebp's status codes, by number.
constexpr const char* kStatusTexts[] = {"ok",           "out of memory",      "invalid parameter", "bitstream error",
                                        "unsupported feature", "suspended", "user abort",        "not enough data"};

bool failed(VP8StatusCode status, const std::string& name) {
  if (status == VP8_STATUS_OK) return false;
  const auto index = static_cast<std::size_t>(status);
  debugOutput(name + ": libwebp error: " + (index < std::size(kStatusTexts) ? kStatusTexts[index] : "unknown") + "\n");
  return true;
}

struct DecoderDelete {
  void operator()(WebPIDecoder* d) const { WebPIDelete(d); }
};

// The file's first bytes, which hold the headers WebPGetFeatures reads.
std::span<const unsigned char> headOf(const ImageSource& source, std::array<unsigned char, 64>& copy) {
  if (!source.isFile()) return source.bytes();
  if (std::span<const unsigned char> head = source.file->head(FileReader::kFirstRead); !head.empty()) return head;
  return {copy.data(), source.file->file().readAt(0, copy.data(), copy.size())};
}

bool readFeatures(const ImageSource& source, const std::string& name, WebPBitstreamFeatures& features) {
  std::array<unsigned char, 64> copy;
  std::span<const unsigned char> head = headOf(source, copy);
  return !failed(WebPGetFeatures(head.data(), head.size(), &features), name);
}

// Rows go bottom-up straight into the picture's buffer: libwebp writes
// them flipped, in blue, green, red, alpha order.
void aimOutput(WebPDecoderConfig& config, std::size_t width, std::size_t height, PixelImage& image) {
  image.pixels.resize(width * height * 4);
  config.output.colorspace = MODE_BGRA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = image.pixels.data();
  config.output.u.RGBA.stride = static_cast<int>(width * 4);
  config.output.u.RGBA.size = image.pixels.size();
  config.options.flip = 1;
  image.paletteCount = 0;
  image.headerBitsPerPixel = image.bitsPerPixel = 32;
  image.width = static_cast<std::int32_t>(width);
  image.height = static_cast<std::int32_t>(height);
  image.rowLength = static_cast<std::int32_t>(width * 4);
}

VP8StatusCode decodeFile(FileReader& file, WebPDecoderConfig& config) {
  std::unique_ptr<WebPIDecoder, DecoderDelete> decoder(WebPIDecode(nullptr, 0, &config));
  if (!decoder) return VP8_STATUS_OUT_OF_MEMORY;
  std::vector<unsigned char> piece(kFeedBytes);
  for (;;) {
    const std::size_t n = file.read(piece.data(), piece.size());
    if (n == 0) return VP8_STATUS_NOT_ENOUGH_DATA;  // the file ends before the picture
    const VP8StatusCode status = WebPIAppend(decoder.get(), piece.data(), n);
    if (status != VP8_STATUS_SUSPENDED) return status;
  }
}

}  // namespace

bool buildDecodesWebp() { return true; }

std::int32_t probeWebp(const ImageSource& source, const std::string& name, std::int32_t& width,
                       std::int32_t& height, std::int32_t& bits) {
  WebPBitstreamFeatures features;
  if (!readFeatures(source, name, features)) return kImageFailed;
  width = features.width;
  height = features.height;
  bits = features.has_alpha ? 32 : 24;
  return kImageOk;
}

std::int32_t decodeWebpFrom(const ImageSource& source, const std::string& name, PixelImage& image,
                            const ImageBound& bound) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config) || !readFeatures(source, name, config.input)) return kImageFailed;
  if (config.input.has_animation) {
    debugOutput(name + ": libwebp error: animated pictures are not shown\n");
    return kImageFailed;
  }
  const auto width = static_cast<std::uint64_t>(config.input.width);
  const auto height = static_cast<std::uint64_t>(config.input.height);
  if (!withinHardLimits(width, height)) {
    debugOutput(name + ": libwebp error: Image too large: larger than any photo\n");
    return kImageFailed;
  }
  // libwebp scales while it decodes: only the picture at the size asked
  // for is ever held.
  const ImageSize size = fittedSize(width, height, bound);
  if (size.width != width || size.height != height) {
    config.options.use_scaling = 1;
    config.options.scaled_width = static_cast<int>(size.width);
    config.options.scaled_height = static_cast<int>(size.height);
  }
  aimOutput(config, size.width, size.height, image);
  std::span<const unsigned char> bytes = source.bytes();
  const VP8StatusCode status =
      source.isFile() ? decodeFile(*source.file, config) : WebPDecode(bytes.data(), bytes.size(), &config);
  WebPFreeDecBuffer(&config.output);  // nothing of ours: the rows are external
  return failed(status, name) ? kImageFailed : kImageOk;
}

}  // namespace wavenel
