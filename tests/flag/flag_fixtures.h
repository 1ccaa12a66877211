#pragma once
// Small fixtures of the flag tests: scripted random numbers, images built
// in memory and written as PNG files.

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "flag/flag_cloth.h"
#include "platform/random.h"
#include "support/stored_png.h"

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
  std::vector<std::vector<unsigned char>> rows;
  for (int r = image.height - 1; r >= 0; --r) {  // the file's first row is the top one
    std::vector<unsigned char> row(4 * static_cast<std::size_t>(image.width));
    for (int x = 0; x < image.width; ++x) {
      std::uint32_t p = image.pixels[static_cast<std::size_t>(r) * image.width + x];
      row[4 * x] = static_cast<unsigned char>(p >> 16), row[4 * x + 1] = static_cast<unsigned char>(p >> 8),
      row[4 * x + 2] = static_cast<unsigned char>(p), row[4 * x + 3] = static_cast<unsigned char>(p >> 24);
    }
    rows.push_back(std::move(row));
  }
  const std::vector<unsigned char> png = storedPng(image.width, image.height, 8, 6, rows);
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

inline std::uint32_t alphaOf(std::uint32_t argb) { return argb >> 24; }

}  // namespace wavenel::test
