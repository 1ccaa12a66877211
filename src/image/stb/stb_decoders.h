#pragma once
// Inside the Windows decoders: stb_image (Debian's libstb-dev, compiled
// in: the MinGW build has no libpng or libjpeg) behind the decoder
// interface, with the headers read by our own code so that the limits
// are checked before stb allocates anything.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/image_backend.h"
#include "image/image_decoders.h"
#include "image/image_source.h"

namespace wavenel::stb {

// The source's bytes in memory (a loose file read whole); none when a
// read fails.
std::optional<std::vector<unsigned char>> readAll(const ImageSource& source);

struct StbFree {
  void operator()(unsigned char* pixels) const;
};
// stb's own buffer, kept rather than copied: a photo is held whole once.
struct Decoded {
  int width = 0, height = 0, channels = 0;
  std::unique_ptr<unsigned char, StbFree> owner;
  std::span<const unsigned char> pixels;  // top row first, channels bytes per pixel
};
// Decoded with stb at channels per pixel (8 bits each); none on a failure,
// whose reason goes to the debug log under name.
std::optional<Decoded> decode(const std::vector<unsigned char>& bytes, int channels, const std::string& name);

// The decoded rows (red first, three or four channels) reduced to size as
// they come, as blue, green, red (and alpha); stb's buffer is freed before
// the reduced picture is turned upright by orientation.
void reduceAndTurn(std::optional<Decoded>& decoded, ImageSize size, int orientation, PixelImage& image);

void fillGreyRamp(PaletteTable& palette);

}  // namespace wavenel::stb
