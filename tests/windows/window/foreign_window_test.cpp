// Drawing into a window this code does not own: a child window of ours of
// the preview's class fills it, and its pixels are read back.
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

// The preview's own window inside the given one, or none.
HWND previewChild(HWND parent) { return FindWindowExW(parent, nullptr, L"ScrClass", L"SaverPreview"); }

// As in the system's dialog, the preview box is a control inside a window.
TEST(ForeignWindow, IsAChildOfThePreviewClassFillingTheWindow) {
  TestWindow dialog(300, 200);
  TestWindow window(120, 90, dialog.handle());
  ForeignWindow foreign(idOf(window.handle()));
  ASSERT_TRUE(foreign.valid());
  const HWND child = previewChild(window.handle());
  ASSERT_TRUE(child);
  EXPECT_EQ(GetParent(child), window.handle());
  EXPECT_TRUE(GetWindowLongW(child, GWL_STYLE) & WS_CHILD);
  EXPECT_TRUE(IsWindowVisible(child));
  RECT inside{}, own{}, placed{};
  GetClientRect(window.handle(), &inside);
  GetClientRect(child, &own);
  GetWindowRect(child, &placed);
  MapWindowPoints(HWND_DESKTOP, window.handle(), reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(own.right, inside.right);
  EXPECT_EQ(own.bottom, inside.bottom);
  EXPECT_EQ(placed.left, 0);
  EXPECT_EQ(placed.top, 0);
}

TEST(ForeignWindow, DrawsTheBitmapTopLeftOnBlack) {
  TestWindow dialog(300, 200);
  TestWindow window(120, 90, dialog.handle());  // white until drawn into
  ASSERT_TRUE(window.handle());
  ForeignWindow foreign(idOf(window.handle()));
  ASSERT_TRUE(foreign.valid());
  const HWND child = previewChild(window.handle());
  ASSERT_TRUE(child);
  Bitmap picture(8, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) picture.setPixel(x, y, 0xFF0000FFu);  // blue
  picture.setPixel(0, 0, 0xFFFF0000u);  // red, the top-left corner
  picture.setPixel(7, 5, 0xFF00FF00u);  // green, the bottom-right corner
  ASSERT_TRUE(foreign.draw(&picture));
  RECT client{};
  GetClientRect(child, &client);
  struct Probe {
    int x, y;
    COLORREF expected;
  };
  const Probe probes[] = {
      {0, 0, RGB(255, 0, 0)}, {7, 5, RGB(0, 255, 0)}, {3, 3, RGB(0, 0, 255)},
      {8, 0, RGB(0, 0, 0)},   {0, 6, RGB(0, 0, 0)},   {client.right - 1, client.bottom - 1, RGB(0, 0, 0)},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(windowPixel(child, p.x, p.y), p.expected) << "at " << p.x << "," << p.y;
}

TEST(ForeignWindow, EndsWithTheWindow) {
  TestWindow window;
  ForeignWindow foreign(idOf(window.handle()));
  ASSERT_TRUE(foreign.valid());
  EXPECT_FALSE(foreign.waitForEnd(30));
  const HWND child = previewChild(window.handle());
  window.destroy();
  EXPECT_FALSE(IsWindow(child));
  EXPECT_TRUE(foreign.waitForEnd(30));
  EXPECT_FALSE(foreign.draw(nullptr));
}

TEST(ForeignWindow, FollowsTheWindowsSize) {
  TestWindow window(120, 90);
  ForeignWindow foreign(idOf(window.handle()));
  const HWND child = previewChild(window.handle());
  ASSERT_TRUE(child);
  SetWindowPos(window.handle(), nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_FALSE(foreign.waitForEnd(10));
  RECT inside{}, own{};
  GetClientRect(window.handle(), &inside);
  GetClientRect(child, &own);
  EXPECT_EQ(own.right, inside.right);
  EXPECT_EQ(own.bottom, inside.bottom);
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
