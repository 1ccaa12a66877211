// Our own DXT block coding: decoding as the formats define it, and what an
// encoded picture shows again.
#include "platform/dxt/block_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "test_pictures.h"

namespace wavenel {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

std::string nameOf(FormatKind kind) {
  return kind == FormatKind::Dxt1 ? "DXT1" : kind == FormatKind::Dxt3 ? "DXT3" : "DXT5";
}

Rgba pixelOf(const dxt::BlockPixels& p, int i) { return {p[4 * i], p[4 * i + 1], p[4 * i + 2], p[4 * i + 3]}; }

// Blocks written byte by byte from the formats' layout, and what their
// pixels 0..3 (indices 0, 1, 2, 3 in the first row) must be.
TEST(DxtBlockDecodingTest, BlocksDecodeToTheirPalettes) {
  struct Case {
    const char* what;
    FormatKind kind;
    std::vector<std::uint8_t> block;
    std::array<Rgba, 4> firstRow;
  };
  // Indices 0, 1, 2, 3 in the first row: 0b11100100.
  const std::vector<Case> cases = {
      {"red over blue: four colours, thirds rounded down", FormatKind::Dxt1,
       {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0},
       {{{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}}}},
      {"blue under red: three colours and transparent black", FormatKind::Dxt1,
       {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0},
       {{{0, 0, 255, 255}, {255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 0, 0}}}},
      {"equal endpoints are three colours", FormatKind::Dxt1,
       {0x41, 0x08, 0x41, 0x08, 0xE4, 0, 0, 0},
       {{{8, 8, 8, 255}, {8, 8, 8, 255}, {8, 8, 8, 255}, {0, 0, 0, 0}}}},
      {"fields widen by repeating their top bits", FormatKind::Dxt1,
       {0xEF, 0x7B, 0x10, 0x84, 0xE4, 0, 0, 0},
       {{{123, 125, 123, 255}, {132, 130, 132, 255}, {127, 127, 127, 255}, {0, 0, 0, 0}}}},
      {"DXT3: four colours whatever the order; alpha nibbles widened", FormatKind::Dxt3,
       {0xF0, 0x08, 0, 0, 0, 0, 0, 0, 0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0},
       {{{0, 0, 255, 0}, {255, 0, 0, 255}, {85, 0, 170, 136}, {170, 0, 85, 0}}}},
      {"DXT5: eight alphas when a0 > a1", FormatKind::Dxt5,
       // Alpha indices 0, 1, 2, 7: bits 000 001 010 111 from the lowest.
       {255, 0, 0b10001000, 0b00001110, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
       {{{255, 255, 255, 255}, {255, 255, 255, 0}, {255, 255, 255, 218}, {255, 255, 255, 36}}}},
      {"DXT5: six alphas, then 0 and 255, when a0 <= a1", FormatKind::Dxt5,
       // Alpha indices 2, 5, 6, 7.
       {10, 200, 0b10101010, 0b00001111, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
       {{{255, 255, 255, 48}, {255, 255, 255, 162}, {255, 255, 255, 0}, {255, 255, 255, 255}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const dxt::BlockPixels pixels = dxt::decodeBlock(c.kind, c.block.data());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pixelOf(pixels, i), c.firstRow[std::size_t(i)]) << "pixel " << i;
    // Index 0 everywhere else.
    for (int i = 4; i < 16; ++i) EXPECT_EQ(pixelOf(pixels, i)[0], c.firstRow[0][0]) << "pixel " << i;
  }
}

// The indices run row by row, the first pixel in the lowest bits.
TEST(DxtBlockDecodingTest, IndicesRunRowByRowFromTheLowestBits) {
  // Black and white: pixel i is white where bit i of the pattern is set.
  const std::uint16_t pattern = 0b1000'0100'0010'0001;  // the diagonal
  std::vector<std::uint8_t> block = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 16; ++i)
    if (!(pattern >> i & 1)) block[4 + i / 4] |= std::uint8_t(1 << (2 * (i % 4)));
  const dxt::BlockPixels pixels = dxt::decodeBlock(FormatKind::Dxt1, block.data());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pixels[4 * i], (pattern >> i & 1) ? 255 : 0) << "pixel " << i;
}

struct Fixture {
  const char* what;
  std::uint32_t width, height;
  std::function<Rgba(std::uint32_t x, std::uint32_t y)> pixel;
  int colourError;  // the most any colour channel may differ after the round trip
};

std::vector<std::uint8_t> draw(const Fixture& f) {
  std::vector<std::uint8_t> rgba;
  for (std::uint32_t y = 0; y < f.height; ++y)
    for (std::uint32_t x = 0; x < f.width; ++x) {
      const Rgba p = f.pixel(x, y);
      rgba.insert(rgba.end(), p.begin(), p.end());
    }
  return rgba;
}

std::vector<std::uint8_t> roundTrip(FormatKind kind, const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                                    std::uint32_t height) {
  std::vector<std::uint8_t> blocks(formatLevelSize(kind, width, height), 0xAB);
  dxt::encodeLevel(kind, rgba.data(), width, height, blocks.data());
  std::vector<std::uint8_t> out(rgba.size(), 0xCD);
  dxt::decodeLevel(kind, blocks.data(), width, height, out.data());
  return out;
}

// What each format keeps of a pixel's alpha: DXT1 one bit (below half is
// transparent black), DXT3 four (half a step of 17), DXT5 eight alphas over
// the block's range (these fixtures span at most 60 in a block: half a
// step of 60 / 7, and the palette's rounding down).
int alphaError(FormatKind kind) { return kind == FormatKind::Dxt1 ? 0 : kind == FormatKind::Dxt3 ? 8 : 5; }

TEST(DxtBlockEncodingTest, EdgeCasesComeBackAsTheyWere) {
  const Rgba red = {255, 0, 0, 255}, blue = {0, 0, 255, 255}, odd = {100, 150, 200, 255};
  const std::vector<Fixture> fixtures = {
      {"a solid colour the fields hold", 8, 8, [](auto, auto) { return Rgba{255, 255, 255, 255}; }, 0},
      {"a solid colour between the fields' steps", 8, 8, [&](auto, auto) { return odd; }, 1},
      {"two colours the fields hold", 8, 8, [&](auto x, auto y) { return (x + y) % 3 ? red : blue; }, 0},
      {"one pixel", 1, 1, [&](auto, auto) { return odd; }, 1},
      {"sizes no multiple of 4, one colour a column", 7, 5,
       [&](auto x, auto) { return x == 4 ? blue : red; }, 0},
      // A ramp of 19 a pixel: the thirds of each block's range fall on it,
      // but for the 5-bit endpoints.
      {"a thin ramp", 13, 2, [](auto x, auto) { return Rgba{std::uint8_t(x * 19), 0, 0, 255}; }, 4},
      {"transparent and opaque pixels of one colour", 6, 6,
       [&](auto x, auto) { return x % 2 ? Rgba{odd[0], odd[1], odd[2], 0} : odd; }, 1},
      {"alphas over the whole range", 16, 4,
       [](auto x, auto y) { return Rgba{200, 40, 90, std::uint8_t(x * 16 + y * 4)}; }, 1},
      {"alphas only 0 and 255", 4, 4, [&](auto x, auto y) { return x == y ? Rgba{0, 0, 0, 0} : red; }, 0},
  };
  for (const Fixture& f : fixtures)
    for (FormatKind kind : {FormatKind::Dxt1, FormatKind::Dxt3, FormatKind::Dxt5}) {
      SCOPED_TRACE(std::string(f.what) + ", " + nameOf(kind));
      const std::vector<std::uint8_t> in = draw(f);
      const std::vector<std::uint8_t> out = roundTrip(kind, in, f.width, f.height);
      int worstColour = 0, worstAlpha = 0;
      for (std::size_t i = 0; i < in.size(); i += 4) {
        const bool transparent = kind == FormatKind::Dxt1 && in[i + 3] < 128;
        std::array<int, 4> want = {in[i], in[i + 1], in[i + 2], in[i + 3]};
        if (kind == FormatKind::Dxt1) want[3] = 255;
        if (transparent) want = {0, 0, 0, 0};
        for (int k = 0; k < 3; ++k) worstColour = std::max(worstColour, std::abs(out[i + k] - want[k]));
        worstAlpha = std::max(worstAlpha, std::abs(out[i + 3] - want[3]));
      }
      EXPECT_LE(worstColour, f.colourError);
      EXPECT_LE(worstAlpha, alphaError(kind));
    }
}

// Where libsquish is not at hand, its figures on the same pictures (root
// mean square error, 0..255) are the bound: ours may leave 5% more colour
// error and as little alpha error, as on Linux, where the two are run side
// by side.
TEST(DxtBlockEncodingTest, PicturesKeepWithinLibsquishsErrorOnThem) {
  struct Case {
    const char* what;
    test::RgbaPicture picture;
    FormatKind kind;
    double squishColour, squishAlpha;
  };
  const test::RgbaPicture gradient = test::gradientPicture(256, 128), photo = test::photoLikePicture(256, 256);
  const Case cases[] = {
      {"a gradient, DXT1", gradient, FormatKind::Dxt1, 1.522, 0.0},
      {"a gradient, DXT3", gradient, FormatKind::Dxt3, 1.523, 5.038},
      {"a gradient, DXT5", gradient, FormatKind::Dxt5, 1.523, 0.0},
      {"a photo-like picture, DXT1", photo, FormatKind::Dxt1, 2.956, 0.0},
      {"a photo-like picture, DXT3", photo, FormatKind::Dxt3, 2.914, 4.689},
      {"a photo-like picture, DXT5", photo, FormatKind::Dxt5, 2.914, 0.339},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> out = roundTrip(c.kind, c.picture.rgba, c.picture.width, c.picture.height);
    const test::CodingError error = test::codingError(c.kind, c.picture, out);
    EXPECT_LE(error.colour, c.squishColour * 1.05);
    EXPECT_LE(error.alpha, c.squishAlpha + 0.01);
  }
}

}  // namespace
}  // namespace wavenel
