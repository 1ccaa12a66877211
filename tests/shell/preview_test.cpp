// The preview, and a run embedded in a window that another program made.
#include <gtest/gtest.h>
// After gtest: Xlib's None and Status macros clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/temp_dir.h"

extern char** environ;

namespace wavenel::test {
namespace {

TEST(PreviewTest, FillsTheParentWindowBlackAndEndsOnRequest) {
  Display* display = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
  if (!display) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir dir;
  ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().string()};
  ScopedEnv config{"XDG_CONFIG_HOME", dir.path().string()};
  const int screen = DefaultScreen(display);
  Window parent = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 300, 200, 0,
                                      WhitePixel(display, screen), WhitePixel(display, screen));
  XMapWindow(display, parent);
  XSync(display, False);

  const std::string id = std::to_string(parent);
  char* argv[] = {const_cast<char*>(WAVENEL_BINARY), const_cast<char*>("/p"), const_cast<char*>(id.c_str()), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);

  unsigned long corner = WhitePixel(display, screen);
  for (int i = 0; i < 100 && corner == WhitePixel(display, screen); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XImage* image = XGetImage(display, parent, 280, 180, 1, 1, AllPlanes, ZPixmap);
    if (image) {
      corner = XGetPixel(image, 0, 0) & 0xFFFFFF;
      XDestroyImage(image);
    }
  }
  EXPECT_EQ(corner, 0u);  // outside the picture: black

  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  XDestroyWindow(display, parent);
  XCloseDisplay(display);
}

// The exit code, or -1 when the process did not end in time.
int waitForExit(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// The only child window of parent, or 0.
Window onlyChild(Display* display, Window parent) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  Window child = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &count) && count == 1) child = children[0];
  if (children) XFree(children);
  return child;
}

// With --window-id the live scene fills the other program's window,
// follows its size, and the run ends when that window goes.
TEST(PreviewTest, TheSceneRunsInsideAForeignWindowAndEndsWithIt) {
  Display* display = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
  if (!display) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir dir;
  ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().string()};
  ScopedEnv config{"XDG_CONFIG_HOME", dir.path().string()};
  const int screen = DefaultScreen(display);
  const unsigned long white = WhitePixel(display, screen);
  Window parent = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 320, 240, 0, white, white);
  XMapWindow(display, parent);
  XSync(display, False);

  const std::string id = std::to_string(parent);
  char* argv[] = {const_cast<char*>(WAVENEL_BINARY), const_cast<char*>("--window-id"), const_cast<char*>(id.c_str()),
                  nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);

  Window child = 0;
  for (int i = 0; i < 200 && !child; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    child = onlyChild(display, parent);
  }
  ASSERT_NE(child, 0u) << "no window inside the parent";

  // The sky fades in: along the top row blue wins over the parent's white
  // and the black of the start (clouds drift across parts of it).
  int bluePixels = 0;
  for (int i = 0; i < 200 && bluePixels < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XImage* image = XGetImage(display, parent, 0, 4, 320, 1, AllPlanes, ZPixmap);
    if (!image) continue;
    bluePixels = 0;
    for (int x = 0; x < 320; x += 8) {
      const unsigned long p = XGetPixel(image, x, 0);
      const unsigned r = (p >> 16) & 0xFF, b = p & 0xFF;
      if (b > 60 && b > r + 20) ++bluePixels;
    }
    XDestroyImage(image);
  }
  EXPECT_GE(bluePixels, 20) << "of 40 samples";

  XResizeWindow(display, parent, 400, 300);
  XSync(display, False);
  XWindowAttributes attributes{};
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (XGetWindowAttributes(display, child, &attributes) && attributes.width == 400) break;
  }
  EXPECT_EQ(attributes.width, 400);
  EXPECT_EQ(attributes.height, 300);

  XDestroyWindow(display, parent);
  XSync(display, False);
  EXPECT_EQ(waitForExit(pid, std::chrono::seconds(10)), 1);  // a saver run's ordinary end
  XCloseDisplay(display);
}

}  // namespace
}  // namespace wavenel::test
