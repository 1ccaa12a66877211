#include "image/stb/stb_decoders.h"

#include <cstdio>
#include <memory>

#include "platform/debug_output.h"

// Only the two formats the program reads; stb's own file reading is not
// used (the sources are opened by the program's rules).
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 65535
#include <stb_image.h>

namespace wavenel::stb {

std::optional<std::vector<unsigned char>> readAll(const ImageSource& source) {
  if (!source.isFile()) {
    const std::span<const unsigned char> bytes = source.bytes();
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
  }
  std::vector<unsigned char> out;
  unsigned char chunk[65536];
  std::size_t n;
  while ((n = source.file->read(chunk, sizeof chunk)) > 0) out.insert(out.end(), chunk, chunk + n);
  // Fewer bytes than the file had when opened: a read failed (or the file
  // was cut short meanwhile, which no decode would survive either).
  if (static_cast<std::int64_t>(out.size()) < source.file->file().size()) return std::nullopt;
  return out;
}

std::optional<Decoded> decode(const std::vector<unsigned char>& bytes, int channels, const std::string& name) {
  Decoded d;
  int fileChannels = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> pixels(
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &d.width, &d.height, &fileChannels,
                            channels),
      stbi_image_free);
  if (!pixels) {
    const char* reason = stbi_failure_reason();
    debugOutput(name + ": stb_image error: " + (reason ? reason : "unknown") + "\n");
    return std::nullopt;
  }
  d.channels = channels;
  const std::size_t size = std::size_t(d.width) * std::size_t(d.height) * std::size_t(channels);
  d.pixels.assign(pixels.get(), pixels.get() + size);
  return d;
}

void reduceToBgra(const Decoded& picture, std::uint32_t factor, PixelImage& image) {
  const std::size_t f = factor, w = std::size_t(picture.width), h = std::size_t(picture.height);
  const std::size_t width = (w + f - 1) / f, height = (h + f - 1) / f, rowLength = width * 4;
  image.pixels.resize(rowLength * height);
  std::vector<std::uint32_t> sums(rowLength);
  for (std::size_t band = 0; band < height; ++band) {
    std::fill(sums.begin(), sums.end(), 0u);
    const std::size_t top = band * f, bottom = std::min(h, top + f);
    for (std::size_t y = top; y < bottom; ++y)
      for (std::size_t x = 0; x < w; ++x)
        for (std::size_t c = 0; c < 4; ++c) sums[x / f * 4 + c] += picture.pixels[(y * w + x) * 4 + c];
    unsigned char* out = image.pixels.data() + (height - 1 - band) * rowLength;
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t count = (bottom - top) * (std::min(w, (x + 1) * f) - x * f);
      static constexpr std::size_t kFromRgba[4] = {2, 1, 0, 3};
      for (std::size_t c = 0; c < 4; ++c)
        out[x * 4 + c] = static_cast<unsigned char>((sums[x * 4 + kFromRgba[c]] + count / 2) / count);
    }
  }
  fillGreyRamp(image.palette);
  image.paletteCount = 0;
  image.headerBitsPerPixel = image.bitsPerPixel = 32;
  image.width = static_cast<std::int32_t>(width);
  image.height = static_cast<std::int32_t>(height);
  image.rowLength = static_cast<std::int32_t>(rowLength);
}

void fillGreyRamp(PaletteTable& palette) {
  for (int i = 0; i < 256; ++i) {
    auto v = static_cast<std::uint8_t>(i);
    palette[static_cast<std::size_t>(i)] = {v, v, v, v};
  }
}

}  // namespace wavenel::stb
