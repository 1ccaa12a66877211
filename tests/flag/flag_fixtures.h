#pragma once
// Small fixtures of the flag tests: scripted random numbers, images built
// in memory and written as PNG files by libpng.

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "flag/flag_cloth.h"
#include "platform/random.h"

namespace wavenel::test {

// Plays the given values (0-32767) round and round.
class ScriptedRandom final : public RandomSource {
 public:
  explicit ScriptedRandom(std::vector<int> values) : values_(std::move(values)) {}
  int next() override {
    ++draws;
    int v = values_[at_];
    at_ = (at_ + 1) % values_.size();
    return v;
  }
  int draws = 0;

 private:
  std::vector<int> values_;
  std::size_t at_ = 0;
};

// A w x h image of one colour (A R G B word).
inline FlagImage solidImage(int w, int h, std::uint32_t argb = 0xFF336699u) {
  return {std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h, argb), w, h};
}

// An image whose every pixel tells its place: red = x mod 256, green = y mod 256.
inline FlagImage gradientImage(int w, int h) {
  FlagImage image = solidImage(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.pixels[static_cast<std::size_t>(y) * w + x] = 0xFF000000u | std::uint32_t(x & 0xFF) << 16 | std::uint32_t(y & 0xFF) << 8;
  return image;
}

// Writes image (rows bottom-up) as an 8-bit RGBA PNG.
inline void writePng(const std::filesystem::path& path, const FlagImage& image) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) throw std::runtime_error("cannot write " + path.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng failed");
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(4 * static_cast<std::size_t>(image.width));
  for (int r = image.height - 1; r >= 0; --r) {  // the file's first row is the top one
    for (int x = 0; x < image.width; ++x) {
      std::uint32_t p = image.pixels[static_cast<std::size_t>(r) * image.width + x];
      row[4 * x] = png_byte(p >> 16), row[4 * x + 1] = png_byte(p >> 8), row[4 * x + 2] = png_byte(p), row[4 * x + 3] = png_byte(p >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

inline std::uint32_t alphaOf(std::uint32_t argb) { return argb >> 24; }

}  // namespace wavenel::test
