#include "image/stb/stb_decoders.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "image/image_orientation.h"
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

void StbFree::operator()(unsigned char* pixels) const { stbi_image_free(pixels); }

std::optional<Decoded> decode(const std::vector<unsigned char>& bytes, int channels, const std::string& name) {
  Decoded d;
  int fileChannels = 0;
  d.owner.reset(stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &d.width, &d.height,
                                      &fileChannels, channels));
  if (!d.owner) {
    const char* reason = stbi_failure_reason();
    debugOutput(name + ": stb_image error: " + (reason ? reason : "unknown") + "\n");
    return std::nullopt;
  }
  d.channels = channels;
  const std::size_t size = std::size_t(d.width) * std::size_t(d.height) * std::size_t(channels);
  d.pixels = {d.owner.get(), size};
  return d;
}

void reduceAndTurn(std::optional<Decoded>& decoded, ImageSize size, int orientation, PixelImage& image) {
  const Decoded& d = *decoded;
  const std::size_t n = std::size_t(d.channels), rowBytes = std::size_t(d.width) * n;
  RowReducer reducer(static_cast<std::uint32_t>(d.width), static_cast<std::uint32_t>(d.height),
                     static_cast<std::uint32_t>(n), size, image);
  std::vector<unsigned char> row(rowBytes);
  for (std::size_t y = 0; y < std::size_t(d.height); ++y) {
    const unsigned char* from = d.pixels.data() + y * rowBytes;
    std::copy(from, from + rowBytes, row.begin());
    for (std::size_t x = 0; x < rowBytes; x += n) std::swap(row[x], row[x + 2]);
    reducer.addRow(row.data());
  }
  decoded.reset();
  applyOrientation(image, orientation);
}

void fillGreyRamp(PaletteTable& palette) {
  for (int i = 0; i < 256; ++i) {
    auto v = static_cast<std::uint8_t>(i);
    palette[static_cast<std::size_t>(i)] = {v, v, v, v};
  }
}

}  // namespace wavenel::stb
