#include "flag/texture_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "flag_fixtures.h"

namespace wavenel {
namespace {

constexpr std::uint32_t kAlphaPixels = 0x1, kFourCC = 0x4, kPalette8 = 0x20, kRgb = 0x40, kLuminance = 0x20000;

TexturePixelFormat rgb(std::uint32_t bits, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a = 0) {
  return {32, kRgb | (a ? kAlphaPixels : 0), 0, bits, r, g, b, a};
}

const TexturePixelFormat kA8R8G8B8 = rgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
const TexturePixelFormat kX8R8G8B8 = rgb(32, 0xFF0000, 0xFF00, 0xFF);
const TexturePixelFormat kA4R4G4B4 = rgb(16, 0x0F00, 0x00F0, 0x000F, 0xF000);
const TexturePixelFormat kA1R5G5B5 = rgb(16, 0x7C00, 0x03E0, 0x001F, 0x8000);
const TexturePixelFormat kR5G6B5 = rgb(16, 0xF800, 0x07E0, 0x001F);
const TexturePixelFormat kX1R5G5B5 = rgb(16, 0x7C00, 0x03E0, 0x001F);
const TexturePixelFormat kX4R4G4B4 = rgb(16, 0x0F00, 0x00F0, 0x000F);

TEST(TexturePixelFormat, Scores) {
  struct Case {
    TexturePixelFormat format;
    int score;
  };
  TexturePixelFormat palette = kA8R8G8B8, luminance = kR5G6B5, dxt1{32, kFourCC, 0x31545844, 0};
  palette.flags |= kPalette8;
  luminance.flags = kLuminance;
  const Case cases[] = {
      {kA8R8G8B8, 7}, {kA4R4G4B4, 6}, {kA1R5G5B5, 5}, {kX8R8G8B8, 4}, {kR5G6B5, 3}, {kX1R5G5B5, 2}, {kX4R4G4B4, 1},
      {rgb(24, 0xFF0000, 0xFF00, 0xFF), 0}, {rgb(8, 0xE0, 0x1C, 0x3), 0}, {palette, 0}, {luminance, 0}, {dxt1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(scorePixelFormat(c.format), c.score) << c.format.bitCount << " " << c.format.alphaMask;
}

TEST(TexturePixelFormat, ChoosesTheFirstOfTheBest) {
  const TexturePixelFormat onlySixteen[] = {kR5G6B5, kA1R5G5B5};
  EXPECT_EQ(choosePixelFormat(onlySixteen), 1);
  const TexturePixelFormat device[] = {kX8R8G8B8, kA8R8G8B8, kA4R4G4B4, kA8R8G8B8};
  EXPECT_EQ(choosePixelFormat(device), 1);
  const TexturePixelFormat none[] = {rgb(24, 0xFF0000, 0xFF00, 0xFF)};
  EXPECT_EQ(choosePixelFormat(none), -1);
  EXPECT_EQ(choosePixelFormat({}), -1);
}

TEST(TexturePixelFormat, Conversions) {
  struct Case {
    std::uint32_t argb;
    int score;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {0x80C0A060, 7, 0x80C0A060},  {0x80C0A060, 4, 0x80C0A060},
      {0x80C0A060, 6, 0x8CA6},      {0x80C0A060, 1, 0x8CA6},
      {0x40FF8008, 5, 0xFE01},      {0x80FF8008, 2, 0xFE01},  // soft edges become opaque
      {0x00FF8008, 5, 0x7E01},      // alpha 0 stays transparent
      {0xFFFF8008, 3, 0xFC01},
  };
  for (const Case& c : cases) EXPECT_EQ(convertPixel(c.argb, c.score), c.expected) << std::hex << c.argb << " " << c.score;
}

std::uint16_t texel16(const std::vector<std::byte>& texels, std::size_t pitch, int x, int y) {
  std::uint16_t v;
  std::memcpy(&v, texels.data() + y * pitch + 2 * x, 2);
  return v;
}

TEST(TexturePixelFormat, FillRepeatsTheLastPixelAndRowBeyondTheImage) {
  const FlagImage image = test::gradientImage(200, 100);
  const std::size_t pitch = 2 * 256 + 64;  // rows are pitch bytes apart
  std::vector<std::byte> texels(pitch * 256, std::byte{0xEE});
  fillTexels({image.pixels, 200, 100, 0, 0, 256, 256}, 3, texels, pitch);
  auto expected = [&](int x, int y) { return static_cast<std::uint16_t>(convertPixel(image.pixels[y * 200 + x], 3)); };
  EXPECT_EQ(texel16(texels, pitch, 10, 20), expected(10, 20));
  EXPECT_EQ(texel16(texels, pitch, 199, 20), expected(199, 20));
  EXPECT_EQ(texel16(texels, pitch, 255, 20), expected(199, 20));
  EXPECT_EQ(texel16(texels, pitch, 30, 255), expected(30, 99));
  EXPECT_EQ(texel16(texels, pitch, 255, 255), expected(199, 99));
  EXPECT_EQ(texels[2 * 256], std::byte{0xEE});  // the pitch's padding is not written
}

TEST(TexturePixelFormat, FillStartsAtTheTileSource) {
  const FlagImage image = test::gradientImage(300, 300);
  std::vector<std::byte> texels(4 * 256 * 256);
  fillTexels({image.pixels, 300, 300, 250, 40, 256, 256}, 7, texels, 4 * 256);
  std::uint32_t first, last;
  std::memcpy(&first, texels.data(), 4);
  std::memcpy(&last, texels.data() + 4 * 255, 4);
  EXPECT_EQ(first, image.pixels[40 * 300 + 250]);
  EXPECT_EQ(last, image.pixels[40 * 300 + 299]);
}

TEST(TexturePixelFormat, UnusableScoreOrShortBufferWritesNothingOutside) {
  const FlagImage image = test::gradientImage(16, 16);
  std::vector<std::byte> texels(2 * 16 * 16, std::byte{0xEE});
  fillTexels({image.pixels, 16, 16, 0, 0, 16, 16}, 0, texels, 32);
  EXPECT_EQ(texels[0], std::byte{0xEE});
  // A locked area smaller than the texture: the rows that do not fit stay unwritten.
  std::vector<std::byte> small(2 * 16 * 4);
  fillTexels({image.pixels, 16, 16, 0, 0, 16, 16}, 3, small, 32);
  EXPECT_EQ(texel16(std::vector<std::byte>(small), 32, 15, 3), static_cast<std::uint16_t>(convertPixel(image.pixels[3 * 16 + 15], 3)));
}

}  // namespace
}  // namespace wavenel
