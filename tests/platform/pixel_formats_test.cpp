// The DXT levels of the texture pixel formats, through this platform's
// block coding: decoding, and the upside-down copy.
#include "platform/pixel_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dxt_codec.h"

namespace wavenel {
namespace {

// A soft ramp from orange to blue, every row different, with transparent
// pixels in it.
std::vector<std::uint8_t> rampPicture(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> rgba;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t t = (x + 2 * y) * 8;
      for (std::uint32_t c : {240 - t, 160 - t / 2, 40 + t, (x + y) % 3 ? 255u : 0u}) rgba.push_back(std::uint8_t(c));
    }
  return rgba;
}

std::vector<std::uint8_t> upsideDown(const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                                     std::uint32_t height) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t y = height; y-- > 0;)
    out.insert(out.end(), rgba.begin() + std::ptrdiff_t(y * width * 4),
               rgba.begin() + std::ptrdiff_t((y + 1) * width * 4));
  return out;
}

// Heights that are whole blocks, or one block, are flipped block by block
// and show exactly the picture upside down; others are coded again, within
// a coding's error: a block's ramp spans 72, half a step of three is 12,
// and the 5:6:5 rounding of the endpoints adds some.
TEST(PixelFormatsTest, TheUpsideDownCopyOfADxtLevelShowsItsRowsReversed) {
  struct Case {
    std::uint32_t width, height;
    int error;  // the most a channel may differ from the decoded level upside down
  };
  const Case cases[] = {{8, 8, 0}, {8, 4, 0}, {6, 3, 0}, {4, 2, 0}, {5, 1, 0}, {8, 6, 20}, {7, 10, 20}};
  for (FormatKind kind : {FormatKind::Dxt1, FormatKind::Dxt3, FormatKind::Dxt5})
    for (const Case& c : cases) {
      SCOPED_TRACE("kind " + std::to_string(int(kind)) + ", " + std::to_string(c.width) + " x " +
                   std::to_string(c.height));
      const std::size_t pitch = formatPitch(kind, c.width);
      std::vector<std::uint8_t> level(formatLevelSize(kind, c.width, c.height));
      compressDxtLevel(kind, rampPicture(c.width, c.height).data(), c.width, c.height, level.data());
      std::vector<std::uint8_t> mirrored(level.size());
      copyMirrorUpDown(kind, level.data(), mirrored.data(), pitch, c.width, c.height);
      const std::vector<std::uint8_t> want =
          upsideDown(decodeToRgba(kind, level.data(), pitch, c.width, c.height), c.width, c.height);
      const std::vector<std::uint8_t> got = decodeToRgba(kind, mirrored.data(), pitch, c.width, c.height);
      ASSERT_EQ(got.size(), want.size());
      int worst = 0;
      for (std::size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(got[i] - want[i]));
      EXPECT_LE(worst, c.error);
      // Transparent stays transparent, in DXT1 too.
      for (std::size_t i = 3; i < got.size(); i += 4) EXPECT_EQ(got[i] < 128, want[i] < 128) << "pixel " << i / 4;
    }
}

}  // namespace
}  // namespace wavenel
