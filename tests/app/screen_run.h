#pragma once
// Runs of the real program on an X server of the test's own (1280 x 720,
// optionally with a window manager), so that what a user would see can be
// captured and judged without disturbing other tests on the shared display.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"

namespace wavenel::test {

// The text of a file, empty when there is none.
inline std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline int countOccurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// One captured screen: 8-bit red, green, blue per pixel.
struct ScreenPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;

  double meanBrightness() const {
    double sum = 0;
    for (std::uint8_t v : rgb) sum += v;
    return rgb.empty() ? 0 : sum / double(rgb.size());
  }
  // The share of pixels (0 to 1) whose colour moved by more than 24 levels.
  double changedShare(const ScreenPicture& other) const {
    if (other.rgb.size() != rgb.size() || rgb.empty()) return 1;
    std::size_t changed = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
      for (int c = 0; c < 3; ++c) {
        if (std::abs(int(rgb[i + c]) - int(other.rgb[i + c])) > 24) {
          ++changed;
          break;
        }
      }
    }
    return double(changed) / double(rgb.size() / 3);
  }
};

// An Xvfb of 1280 x 720 x 24 on a free display number, and optionally twm
// on it (with more lines of configuration, if given); both end with the
// object.
class TestXServer {
 public:
  explicit TestXServer(bool windowManager, const std::filesystem::path& dir, const std::string& managerLines = "") {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    const std::string fd = std::to_string(pipeFds[1]);
    server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", fd, "-screen", "0", "1280x720x24", "-nolisten",
                                             "tcp", "-noreset"},
                    ChildSetup{.output = "/dev/null"});
    close(pipeFds[1]);
    std::string number;
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeFds[0]);
    if (number.empty()) return;
    name_ = ":" + number;
    // Windows come and go while the test looks at them.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    display_ = XOpenDisplay(name_.c_str());
    if (display_ && windowManager) {
      // twm's own fonts may be missing; the core "fixed" font is always there.
      const auto rc = dir / "twmrc";
      std::ofstream(rc) << "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\nIconFont \"fixed\"\n"
                           "IconManagerFont \"fixed\"\n"
                        << managerLines;
      manager_.emplace(std::vector<std::string>{"twm", "-display", name_, "-f", rc.string()},
                       ChildSetup{.changes = {{"LC_ALL", "C"}}, .output = "/dev/null"});
      // twm runs once it has taken the root's window management.
      const bool managing = waitUntil([&] {
        XWindowAttributes root{};
        return !manager_->running() || (XGetWindowAttributes(display_, DefaultRootWindow(display_), &root) &&
                                        (root.all_event_masks & SubstructureRedirectMask));
      });
      if (!managing || !manager_->running()) {
        XCloseDisplay(display_);
        display_ = nullptr;
      }
    }
  }
  ~TestXServer() {
    if (display_) XCloseDisplay(display_);
    manager_.reset();
    if (server_) {
      server_->signal(SIGTERM);
      server_->wait();
    }
  }
  TestXServer(const TestXServer&) = delete;
  TestXServer& operator=(const TestXServer&) = delete;

  bool ready() const { return display_ != nullptr; }
  const std::string& name() const { return name_; }
  Display* display() const { return display_; }

  ScreenPicture capture() const {
    ScreenPicture p;
    const Window root = DefaultRootWindow(display_);
    XWindowAttributes a;
    XGetWindowAttributes(display_, root, &a);
    XImage* image = XGetImage(display_, root, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!image) return p;
    p.width = a.width;
    p.height = a.height;
    p.rgb.reserve(std::size_t(a.width) * std::size_t(a.height) * 3);
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) {
        const unsigned long v = XGetPixel(image, x, y);
        p.rgb.push_back(std::uint8_t(v >> 16));
        p.rgb.push_back(std::uint8_t(v >> 8));
        p.rgb.push_back(std::uint8_t(v));
      }
    }
    XDestroyImage(image);
    return p;
  }

  // A mapped window named exactly title, or 0.
  Window findWindow(const std::string& title, std::chrono::milliseconds limit = kPatience) const {
    const auto windows = findWindows(title, 1, limit);
    return windows.empty() ? 0 : windows.front();
  }
  // At least count mapped windows named exactly title (fewer when the time
  // ran out), biggest first.
  std::vector<Window> findWindows(const std::string& title, std::size_t count,
                                  std::chrono::milliseconds limit = kPatience) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::vector<Window> found;
    for (;;) {
      found.clear();
      findIn(DefaultRootWindow(display_), title, found);
      if (found.size() >= count || std::chrono::steady_clock::now() >= end) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::sort(found.begin(), found.end(), [this](Window a, Window b) { return area(a) > area(b); });
    return found;
  }

 private:
  long area(Window w) const {
    XWindowAttributes a;
    return XGetWindowAttributes(display_, w, &a) ? long(a.width) * a.height : 0;
  }
  void findIn(Window parent, const std::string& title, std::vector<Window>& found) const {
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, parent, &root, &up, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
      char* name = nullptr;
      XWindowAttributes a;
      if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable &&
          XFetchName(display_, children[i], &name) && name && title == name)
        found.push_back(children[i]);
      if (name) XFree(name);
      findIn(children[i], title, found);  // under a window manager's frame
    }
    if (children) XFree(children);
  }

  std::optional<ChildProcess> server_, manager_;
  std::string name_;
  Display* display_ = nullptr;
};

}  // namespace wavenel::test
