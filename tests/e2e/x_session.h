#pragma once
// What an end-to-end run stands on: an X server of its own on a free
// display, the program and its helpers as child processes, and pictures of
// what the screen shows. Xlib stays in the .cpp: its None and Status macros
// clash with GoogleTest's names.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/bitmap.h"
#include "support/child_process.h"
#include "support/wait_until.h"

struct _XDisplay;

namespace wavenel::test {

using XWindow = unsigned long;

// An Xvfb server with screens of width x height x 24 on the first free
// display number, and the test's own connection to it.
class XServer {
 public:
  XServer(int screens, int width, int height, const std::filesystem::path& log);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool ready() const { return display_ != nullptr; }
  _XDisplay* display() const { return display_; }
  std::string displayName(int screen) const;  // ":N.s"
  XWindow root(int screen) const;

 private:
  std::unique_ptr<ChildProcess> server_;
  int number_ = -1;
  _XDisplay* display_ = nullptr;
};

// What a window shows on screen, its children included; empty when the
// window is gone. width and height of 0 take the whole window.
Bitmap capture(_XDisplay* display, XWindow window, int width = 0, int height = 0);

// The first viewable window below top whose name is name, or 0.
XWindow findWindow(_XDisplay* display, XWindow top, const std::string& name);

// A plain window of width x height at (0, 0) of the screen, mapped.
XWindow makeWindow(_XDisplay* display, int screen, int width, int height, unsigned long colour);

void destroyWindow(_XDisplay* display, XWindow window);

// Gives window a new size, as a drag of its frame would.
void resizeWindow(_XDisplay* display, XWindow window, int width, int height);

// True once a window manager has taken the screen's root.
bool windowManagerRuns(_XDisplay* display, XWindow root);

// Gives window the input focus and presses and releases the key (an X
// keysym name, "Return") through the XTEST extension.
void pressKey(_XDisplay* display, XWindow window, const std::string& keysym);

// PNG files of a bitmap, through libpng.
bool writePng(const Bitmap& bitmap, const std::filesystem::path& path);
Bitmap readPng(const std::filesystem::path& path);

}  // namespace wavenel::test
