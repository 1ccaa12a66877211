// A display's modes as SDL lists them (sorted by size and depth, the
// highest refresh rate first): the list offers each size and depth once,
// and a mode change without a rate takes the highest one.
#include "platform/sdl/sdl_modes.h"

#include <gtest/gtest.h>

#include <vector>

namespace wavenel::test {
namespace {

SDL_DisplayMode mode(int w, int h, Uint32 format, int hertz) { return SDL_DisplayMode{format, w, h, hertz, nullptr}; }

// A monitor of 60, 75 and 144 Hz at its full size, one more size, a
// 16-bit depth, and records SDL may give without a size or a format.
const std::vector<SDL_DisplayMode> kMonitor = {
    mode(1920, 1080, SDL_PIXELFORMAT_RGB888, 144), mode(1920, 1080, SDL_PIXELFORMAT_RGB888, 75),
    mode(1920, 1080, SDL_PIXELFORMAT_RGB888, 60),  mode(1920, 1080, SDL_PIXELFORMAT_RGB565, 60),
    mode(1280, 720, SDL_PIXELFORMAT_RGB888, 60),   mode(1280, 720, SDL_PIXELFORMAT_UNKNOWN, 60),
    mode(0, 0, SDL_PIXELFORMAT_RGB888, 60),
};

TEST(SdlDisplayModes, EachSizeAndDepthIsListedOnceAtItsHighestRate) {
  const std::vector<DisplayModeInfo> expected = {
      {1920, 1080, 32, 144}, {1920, 1080, 16, 60}, {1280, 720, 32, 60}};
  EXPECT_EQ(listedModes(kMonitor), expected);
  // SDL's order is its own; the rate kept is the highest wherever it comes.
  const std::vector<SDL_DisplayMode> rising = {mode(800, 600, SDL_PIXELFORMAT_RGB888, 60),
                                               mode(800, 600, SDL_PIXELFORMAT_RGB888, 85),
                                               mode(800, 600, SDL_PIXELFORMAT_RGB888, 75)};
  EXPECT_EQ(listedModes(rising), (std::vector<DisplayModeInfo>{{800, 600, 32, 85}}));
}

TEST(SdlDisplayModes, AModeChangeTakesTheRateAskedForOrElseTheHighest) {
  struct Case {
    DisplayModeInfo wanted;
    int hertz;  // of the mode found; 0 = none found
  };
  const Case cases[] = {
      {{1920, 1080, 32, 0}, 144}, {{1920, 1080, 32, 75}, 75}, {{1920, 1080, 32, 50}, 144},
      {{1920, 1080, 16, 0}, 60},  {{1280, 720, 16, 0}, 0},    {{640, 480, 32, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wanted.width << "x" << c.wanted.height << "x" << c.wanted.bitsPerPixel
                                    << " at " << c.wanted.refreshRate);
    const std::optional<SDL_DisplayMode> found = bestSdlMode(kMonitor, c.wanted);
    ASSERT_EQ(found.has_value(), c.hertz != 0);
    if (!found) continue;
    EXPECT_EQ(found->refresh_rate, c.hertz);
    EXPECT_EQ(modeOfSdl(*found).width, c.wanted.width);
    EXPECT_EQ(modeOfSdl(*found).bitsPerPixel, c.wanted.bitsPerPixel);
  }
}

}  // namespace
}  // namespace wavenel::test
