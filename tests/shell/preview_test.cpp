// The preview draws into a window that another program made.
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

}  // namespace
}  // namespace wavenel::test
