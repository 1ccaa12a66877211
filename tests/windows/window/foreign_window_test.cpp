// Drawing into a window this code does not own, read back from the
// window's own pixels.
#include "platform/foreign_window.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "test_window.h"

namespace wavenel {
namespace {

using testing::TestWindow;

std::uint64_t idOf(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

// A 0x00BBGGRR pixel of the window, read as the screen has it.
COLORREF windowPixel(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  const COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return colour;
}

TEST(ForeignWindow, DrawsTheBitmapTopLeftOnBlack) {
  TestWindow window(120, 90);  // white until drawn into
  ASSERT_TRUE(window.handle());
  ForeignWindow foreign(idOf(window.handle()));
  ASSERT_TRUE(foreign.valid());
  Bitmap picture(8, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) picture.setPixel(x, y, 0xFF0000FFu);  // blue
  picture.setPixel(0, 0, 0xFFFF0000u);  // red, the top-left corner
  picture.setPixel(7, 5, 0xFF00FF00u);  // green, the bottom-right corner
  ASSERT_TRUE(foreign.draw(&picture));
  RECT client{};
  GetClientRect(window.handle(), &client);
  struct Probe {
    int x, y;
    COLORREF expected;
  };
  const Probe probes[] = {
      {0, 0, RGB(255, 0, 0)}, {7, 5, RGB(0, 255, 0)}, {3, 3, RGB(0, 0, 255)},
      {8, 0, RGB(0, 0, 0)},   {0, 6, RGB(0, 0, 0)},   {client.right - 1, client.bottom - 1, RGB(0, 0, 0)},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(windowPixel(window.handle(), p.x, p.y), p.expected) << "at " << p.x << "," << p.y;
}

TEST(ForeignWindow, EndsWithTheWindow) {
  TestWindow window;
  ForeignWindow foreign(idOf(window.handle()));
  ASSERT_TRUE(foreign.valid());
  EXPECT_FALSE(foreign.waitForEnd(30));
  window.destroy();
  EXPECT_TRUE(foreign.waitForEnd(30));
  EXPECT_FALSE(foreign.draw(nullptr));
}

TEST(ForeignWindow, NoWindowNoDrawing) {
  TestWindow window;
  const std::uint64_t gone = idOf(window.handle());
  window.destroy();
  for (std::uint64_t id : {std::uint64_t{0}, gone}) {
    ForeignWindow foreign(id);
    EXPECT_FALSE(foreign.valid()) << id;
    EXPECT_FALSE(foreign.draw(nullptr));
    EXPECT_TRUE(foreign.waitForEnd(10));
  }
}

}  // namespace
}  // namespace wavenel
