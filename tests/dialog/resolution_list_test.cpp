#include <gtest/gtest.h>

#include "dialog/display_mode_fixture.h"
#include "dialog/resolution_list.h"

namespace wavenel::test {
namespace {

TEST(FillResolutions, ListsTheModesOfTheDepthAndFallsBack) {
  struct Case {
    const char* what;
    std::vector<DisplayModeRecord> modes;
    int depth;
    int screen;
    int listed, depthAfter, screenAfter;
    bool disabled32;
    int currentMode;
  };
  const std::vector<DisplayModeRecord> both = {mode(640, 480, 16), mode(800, 600, 32), mode(1024, 768, 16),
                                               mode(1024, 768, 32), mode(1280, 720, 16)};
  const Case cases[] = {
      {"16-bit modes in order", both, kDepth16, 2, 3, kDepth16, 2, false, 2},
      {"32-bit modes", both, kDepth32, 1, 2, kDepth32, 1, false, 1},
      {"screen cut to the modes listed", both, kDepth32, 3, 2, kDepth32, 2, false, 3},
      {"default entry keeps the default mode", both, kDepth16, 0, 3, kDepth16, 0, false, -1},
      {"no 32-bit modes: down to 16", {mode(640, 480, 16), mode(800, 600, 16)}, kDepth32, 1, 2, kDepth16, 1, true, 0},
      {"no modes at all", {}, kDepth32, 4, 0, kDepth16, 0, true, -1},
      {"24 bits is never listed", both, kDepth24, 1, 0, kDepth16, 0, false, -1},
  };
  for (const Case& c : cases) {
    DisplayModeTable t = table(c.modes);
    std::uint8_t screen = static_cast<std::uint8_t>(c.screen);
    ResolutionList list = fillResolutions(t, c.depth, screen, "Default System Resolution");
    EXPECT_EQ(list.modesListed, c.listed) << c.what;
    EXPECT_EQ(list.entries.size(), static_cast<std::size_t>(c.listed + 1)) << c.what;
    EXPECT_EQ(list.entries[0], "Default System Resolution") << c.what;
    EXPECT_EQ(list.depth, c.depthAfter) << c.what;
    EXPECT_EQ(screen, c.screenAfter) << c.what;
    EXPECT_EQ(list.depth32Disabled, c.disabled32) << c.what;
    EXPECT_EQ(t.currentMode, c.currentMode) << c.what;
  }
  DisplayModeTable t = table(both);
  std::uint8_t screen = 2;
  fillResolutions(t, kDepth16, screen, "");
  EXPECT_EQ(t.wantedMode.width, 1024);
  screen = 0;
  fillResolutions(t, kDepth32, screen, "");
  EXPECT_EQ(t.wantedMode.width, 640);
  EXPECT_EQ(t.wantedMode.bitsPerPixel, 32);
}

}  // namespace
}  // namespace wavenel::test
