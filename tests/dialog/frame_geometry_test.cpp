#include <gtest/gtest.h>

#include "dialog/frame_geometry.h"

namespace wavenel::test {
namespace {

TEST(FrameGeometry, TheBackgroundIsDoubledUntilItCoversTheWindow) {
  struct Case {
    Extent picture, window;
    int scale;
  };
  for (Case c : {Case{{640, 480}, {600, 420}, 1}, Case{{640, 480}, {641, 100}, 2}, Case{{640, 480}, {100, 961}, 4},
                 Case{{640, 480}, {640, 480}, 1}, Case{{}, {300, 300}, 1}, Case{{1, 1}, {5000, 5000}, 64}})
    EXPECT_EQ(backgroundScale(c.picture, c.window), c.scale) << c.window.width << "x" << c.window.height;
}

TEST(FrameGeometry, TheFrameIsCentredAndKeptInsideTheWorkArea) {
  struct Case {
    const char* what;
    Box screen, work;
    Extent frame;
    int left, top;
  };
  const Box screen{0, 0, 1280, 720};
  const Case cases[] = {
      {"centred", screen, screen, {686, 480}, 296, 119},
      {"a panel at the top pushes it down", screen, {0, 300, 1280, 420}, {686, 480}, 296, 300},
      {"a panel at the bottom pushes it up", screen, {0, 0, 1280, 500}, {686, 480}, 296, 20},
      {"a panel on the left pushes it right", screen, {400, 0, 880, 720}, {686, 480}, 400, 119},
      {"a panel on the right pushes it left", screen, {0, 0, 900, 720}, {686, 480}, 214, 119},
      {"a second screen's own centre", {1280, 0, 1920, 1080}, {1280, 0, 1920, 1080}, {686, 480}, 1896, 299},
  };
  for (const Case& c : cases) {
    const auto [left, top] = framePosition(c.screen, c.work, c.frame);
    EXPECT_EQ(left, c.left) << c.what;
    EXPECT_EQ(top, c.top) << c.what;
  }
}

}  // namespace
}  // namespace wavenel::test
