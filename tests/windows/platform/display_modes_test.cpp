// A display's settings records as the system lists them (each mode again
// per refresh rate, orientation and scaling, in no order of rates): the
// list offers each size and depth once, and a mode change without a rate
// takes the highest one.
#include "platform/win32/display_settings.h"

#include <gtest/gtest.h>

#include <vector>

namespace wavenel::test {
namespace {

DEVMODEW record(DWORD w, DWORD h, DWORD bits, DWORD hertz, DWORD orientation = DMDO_DEFAULT) {
  DEVMODEW m{};
  m.dmSize = sizeof(m);
  m.dmPelsWidth = w;
  m.dmPelsHeight = h;
  m.dmBitsPerPel = bits;
  m.dmDisplayFrequency = hertz;
  m.dmDisplayOrientation = orientation;
  return m;
}

// A monitor of 60, 75 and 144 Hz at its full size, again turned, a 16-bit
// depth, a size at the hardware's default rate (1 Hz) and an empty record.
const std::vector<DEVMODEW> kMonitor = {
    record(1920, 1080, 32, 60),  record(1920, 1080, 32, 144), record(1920, 1080, 32, 75),
    record(1920, 1080, 32, 144, DMDO_90), record(1920, 1080, 16, 60), record(1280, 720, 32, 1),
    record(1280, 720, 32, 60),  record(0, 0, 32, 60),
};

TEST(Win32DisplayModes, EachSizeAndDepthIsListedOnceAtItsHighestRate) {
  const std::vector<DisplayModeInfo> expected = {
      {1920, 1080, 32, 144}, {1920, 1080, 16, 60}, {1280, 720, 32, 60}};
  EXPECT_EQ(win32::modesOf(kMonitor), expected);
}

TEST(Win32DisplayModes, AModeChangeTakesTheRateAskedForOrElseTheHighest) {
  struct Case {
    DisplayModeInfo wanted;
    DWORD hertz;  // of the record found; 0 = none found
  };
  const Case cases[] = {
      {{1920, 1080, 32, 0}, 144}, {{1920, 1080, 32, 75}, 75}, {{1920, 1080, 32, 50}, 144},
      {{1920, 1080, 16, 0}, 60},  {{1280, 720, 32, 0}, 60},   {{1280, 720, 16, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wanted.width << "x" << c.wanted.height << "x" << c.wanted.bitsPerPixel
                                    << " at " << c.wanted.refreshRate);
    const std::optional<DEVMODEW> found = win32::findMode(kMonitor, c.wanted);
    ASSERT_EQ(found.has_value(), c.hertz != 0);
    if (!found) continue;
    EXPECT_EQ(found->dmDisplayFrequency, c.hertz);
    EXPECT_EQ(found->dmPelsWidth, c.wanted.width);
    EXPECT_EQ(found->dmBitsPerPel, c.wanted.bitsPerPixel);
  }
}

}  // namespace
}  // namespace wavenel::test
