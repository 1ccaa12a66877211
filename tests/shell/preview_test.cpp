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
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace wavenel::test {
namespace {

// A request naming a window that has gone fails the check that made it,
// instead of ending the test process as Xlib's default handler would.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// A white window of another program, and the program started on it.
class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
    if (!display) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    XSetErrorHandler(ignoreXError);
    const int screen = DefaultScreen(display);
    white = WhitePixel(display, screen) & 0xFFFFFF;
    parent = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 320, 240, 0, white, white);
    XMapWindow(display, parent);
    XSync(display, False);
  }
  void TearDown() override {
    if (pid > 0) waitForExit(std::chrono::milliseconds(0));
    if (!display) return;
    if (parent) XDestroyWindow(display, parent);
    XCloseDisplay(display);
  }

  void start(const char* option) {
    const std::string id = std::to_string(parent);
    char* argv[] = {const_cast<char*>(WAVENEL_BINARY), const_cast<char*>(option), const_cast<char*>(id.c_str()),
                    nullptr};
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);
  }
  // The exit code, or -1 (and killed) when the program did not end in time.
  int waitForExit(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    do {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
    return -1;
  }
  // One row of the parent as it shows on screen, children included.
  std::vector<unsigned long> row(int y) {
    std::vector<unsigned long> pixels;
    if (XImage* image = XGetImage(display, parent, 0, y, 320, 1, AllPlanes, ZPixmap)) {
      for (int x = 0; x < 320; ++x) pixels.push_back(XGetPixel(image, x, 0) & 0xFFFFFF);
      XDestroyImage(image);
    }
    return pixels;
  }

  TempDir dir;
  ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().string()};
  ScopedEnv config{"XDG_CONFIG_HOME", dir.path().string()};
  Display* display = nullptr;
  Window parent = 0;
  unsigned long white = 0;
  pid_t pid = -1;
};

TEST_F(PreviewTest, FillsTheParentWindowBlackAndEndsOnRequest) {
  start("/p");
  unsigned long corner = white;
  for (int i = 0; i < 100 && corner == white; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (auto pixels = row(230); !pixels.empty()) corner = pixels[310];
  }
  EXPECT_EQ(corner, 0u);  // outside the picture: black

  kill(pid, SIGTERM);
  EXPECT_EQ(waitForExit(std::chrono::seconds(10)), 0);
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
TEST_F(PreviewTest, TheSceneRunsInsideAForeignWindowAndEndsWithIt) {
  start("--window-id");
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
    const std::vector<unsigned long> pixels = row(4);
    bluePixels = 0;
    for (std::size_t x = 0; x < pixels.size(); x += 8) {
      const unsigned long r = (pixels[x] >> 16) & 0xFF, b = pixels[x] & 0xFF;
      if (b > 60 && b > r + 20) ++bluePixels;
    }
  }
  EXPECT_GE(bluePixels, 20) << "of 40 samples";

  // The window is made anew when the run settles on another renderer, so
  // the child is looked up each time.
  XResizeWindow(display, parent, 400, 300);
  XSync(display, False);
  XWindowAttributes attributes{};
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    child = onlyChild(display, parent);
    if (child && XGetWindowAttributes(display, child, &attributes) && attributes.width == 400) break;
  }
  EXPECT_EQ(attributes.width, 400);
  EXPECT_EQ(attributes.height, 300);

  XDestroyWindow(display, parent);
  XSync(display, False);
  parent = 0;
  EXPECT_EQ(waitForExit(std::chrono::seconds(10)), 1);  // a saver run's ordinary end
}

}  // namespace
}  // namespace wavenel::test
