// The flag object's image: decoding by name, soft edges, and the scaling
// the tiles and the second map need.

#include "flag/flag_image.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <system_error>

#include "platform/resource_module.h"
#include "image/image_decoders.h"

static_assert(std::endian::native == std::endian::little, "image words are taken from the bytes as they are");

namespace wavenel {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// Sets the alpha of pixel (x, y) only where the pixel is fully opaque.
void softenPixel(std::span<std::uint32_t> pixels, int width, int x, int y, std::uint32_t alpha) {
  std::uint32_t& p = pixels[static_cast<std::size_t>(y) * width + x];
  if ((p & kOpaque) == kOpaque) p = (p & 0x00FFFFFFu) | alpha << 24;
}

void softenRow(std::span<std::uint32_t> pixels, int width, int y, int x0, int x1, std::uint32_t alpha) {
  for (int x = x0; x <= x1; ++x) softenPixel(pixels, width, x, y, alpha);
}

void softenColumn(std::span<std::uint32_t> pixels, int width, int x, int y0, int y1, std::uint32_t alpha) {
  for (int y = y0; y <= y1; ++y) softenPixel(pixels, width, x, y, alpha);
}

// The mean of up to four pixels, channel by channel.
std::uint32_t average(std::span<const std::uint32_t> ps) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    std::uint32_t sum = 0;
    for (std::uint32_t p : ps) sum += (p >> shift) & 0xFF;
    out |= ((sum + static_cast<std::uint32_t>(ps.size()) / 2) / static_cast<std::uint32_t>(ps.size())) << shift;
  }
  return out;
}

}  // namespace

namespace {

// The most a flag shows of a picture: the cloth spans fewer screen pixels
// than this on a 1920-pixel screen, and the grid's cells still get several
// texels each, so a 200-megapixel photo costs about what a small one does.
constexpr ImageBound kFlagPictureBound{1600, 1600, std::int64_t{1600} * 1200};

// The loader's 32-bit pixels (blue, green, red, alpha bytes) as image words.
std::optional<FlagImage> decodeFound(const ImageSource& source, const std::string& name) {
  PixelBuffer bytes;
  std::int32_t width = 0, height = 0;
  if (!decodePixelSource(source, name, bytes, width, height, kFlagPictureBound) || width <= 0 || height <= 0)
    return std::nullopt;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (bytes.size() < 4 * count) return std::nullopt;
  // Blue, green, red, alpha bytes are the words themselves on a little-endian machine.
  FlagImage image{std::vector<std::uint32_t>(count), width, height};
  std::memcpy(image.pixels.data(), bytes.data(), 4 * count);
  return image;
}

}  // namespace

std::optional<FlagImage> decodeFlagImage(const std::string& name) {
  std::optional<ImageSource> source = findPixelSource(ResourceModule::program(), name);
  return source ? decodeFound(*source, name) : std::nullopt;
}

std::future<std::optional<FlagImage>> decodeFlagImageAway(const std::string& name) {
  std::optional<ImageSource> source = findPixelSource(ResourceModule::program(), name);
  if (!source) return std::async(std::launch::deferred, [] { return std::optional<FlagImage>(); });
  // Shared, so that a failed start of the thread leaves it for the fallback.
  auto found = std::make_shared<const ImageSource>(std::move(*source));
  const auto decode = [found, name] { return decodeFound(*found, name); };
  try {
    return std::async(std::launch::async, decode);
  } catch (const std::system_error&) {
    // No thread to be had: the picture found is decoded when it is asked for.
    return std::async(std::launch::deferred, decode);
  }
}

void softenEdges(std::span<std::uint32_t> pixels, int w, int h) {
  // The steps below reach three pixels in from each edge.
  if (w < 3 || h < 3 || pixels.size() < static_cast<std::size_t>(w) * h) return;
  // Alpha 64 on the outer bottom and hoist lines and on the second lines from the top and fly.
  for (int y : {0, h - 2}) softenRow(pixels, w, y, 0, w - 1, 64);
  for (int x : {0, w - 2}) softenColumn(pixels, w, x, 0, h - 1, 64);
  // Alpha 128 one line further in.
  for (int y : {1, h - 3}) softenRow(pixels, w, y, 1, w - 2, 128);
  for (int x : {1, w - 3}) softenColumn(pixels, w, x, 1, h - 2, 128);
  // Alpha 64 on the outermost top and fly lines.
  softenRow(pixels, w, h - 1, 0, w - 1, 64);
  softenColumn(pixels, w, w - 1, 0, h - 1, 64);
}

FlagImage halveImage(const FlagImage& image, bool across, bool up) {
  const int fx = across ? 2 : 1, fy = up ? 2 : 1;
  const int w = std::max(1, (image.width + fx - 1) / fx), h = std::max(1, (image.height + fy - 1) / fy);
  FlagImage out{std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h), w, h};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint32_t block[4];
      std::size_t n = 0;
      for (int sy = fy * y; sy < std::min(fy * y + fy, image.height); ++sy) {
        for (int sx = fx * x; sx < std::min(fx * x + fx, image.width); ++sx) {
          block[n++] = image.pixels[static_cast<std::size_t>(sy) * image.width + sx];
        }
      }
      out.pixels[static_cast<std::size_t>(y) * w + x] = average({block, n});
    }
  }
  return out;
}

std::vector<std::uint32_t> resampleNearest(const FlagImage& image, int width, int height) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const auto sy = static_cast<std::size_t>(static_cast<long long>(y) * image.height / height);
    for (int x = 0; x < width; ++x) {
      const auto sx = static_cast<std::size_t>(static_cast<long long>(x) * image.width / width);
      out[static_cast<std::size_t>(y) * width + x] = image.pixels[sy * image.width + sx];
    }
  }
  return out;
}

}  // namespace wavenel
