// A windowed run under a window manager that frames the window with a title
// bar and tells nobody how big its frames are (twm): the window stays where
// it is when the user resizes it and when the dialog is closed with OK, and
// shows the scene there.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "screen_run.h"
#include "support/temp_dir.h"

namespace wavenel::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// twm frames our window (which SDL makes transient for the root window)
// like any other, and places every window at once.
constexpr const char* kTitledTwm = "DecorateTransients\nRandomPlacement\nNoGrabServer\n";

struct Place {
  int x = 0, y = 0, width = 0, height = 0;
};

Place placeOf(Display* display, Window window) {
  Place p;
  XWindowAttributes a;
  Window child = 0;
  if (!XGetWindowAttributes(display, window, &a)) return p;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &p.x, &p.y, &child);
  p.width = a.width;
  p.height = a.height;
  return p;
}

std::string shown(const Place& p) {
  return std::to_string(p.width) + "x" + std::to_string(p.height) + "+" + std::to_string(p.x) + "+" +
         std::to_string(p.y);
}

template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit = 30s) {
  const auto end = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// The mean brightness (0 to 255) of the screen inside a window's place.
double brightnessAt(const ScreenPicture& picture, const Place& p) {
  double sum = 0;
  long count = 0;
  for (int y = std::max(0, p.y); y < std::min(picture.height, p.y + p.height); ++y) {
    for (int x = std::max(0, p.x); x < std::min(picture.width, p.x + p.width); ++x) {
      const std::size_t at = (std::size_t(y) * std::size_t(picture.width) + std::size_t(x)) * 3;
      sum += picture.rgb[at] + picture.rgb[at + 1] + picture.rgb[at + 2];
      count += 3;
    }
  }
  return count ? sum / double(count) : 0;
}

int runTool(const TestXServer& x, std::vector<std::string> args) {
  ChildProcess tool(args, {.changes = {{"DISPLAY", x.name()}}, .output = "/dev/null"});
  return tool.wait();
}

TEST(SaverWindowTest, TheWindowKeepsItsPlaceUnderTwmOnAResizeAndAfterTheDialogsOk) {
  TempDir dir, serverDir;
  TestXServer x(true, serverDir.path(), kTitledTwm);
  ASSERT_TRUE(x.ready()) << "Xvfb with twm did not start";
  const auto log = dir / "run.log";
  ChildProcess saver({WAVENEL_BINARY, "--window"},
                     {.changes = {{"DISPLAY", x.name()},
                                  {"HOME", dir.path().string()},
                                  {"XDG_CONFIG_HOME", (dir / "config").string()},
                                  {"XDG_DATA_HOME", (dir / "data").string()},
                                  {"XDG_RUNTIME_DIR", dir.path().string()},
                                  {"XSCREENSAVER_WINDOW", std::nullopt},
                                  {"WAVENEL_DEBUG", "1"}},
                      .output = log});
  const Window window = x.findWindow("Wavenel");
  ASSERT_NE(window, 0u) << fileText(log);
  auto builds = [&] { return countOccurrences(fileText(log), "3D environment started"); };
  // Placed, framed and drawing: the scene fades in within 4 s.
  ASSERT_TRUE(waitUntil([&] { return builds() == 1 && brightnessAt(x.capture(), placeOf(x.display(), window)) > 60; }))
      << fileText(log);
  const Place start = placeOf(x.display(), window);

  // The user drags the frame to 500 x 300; the program makes it 4:3.
  ASSERT_EQ(runTool(x, {"xdotool", "windowsize", std::to_string(window), "500", "300"}), 0);
  ASSERT_TRUE(waitUntil([&] {
    const Place p = placeOf(x.display(), window);
    return builds() == 2 && p.width == 500 && p.height == 375;
  })) << shown(placeOf(x.display(), window)) << "\n" << fileText(log);
  const Place resized = placeOf(x.display(), window);
  EXPECT_EQ(resized.x, start.x) << shown(start) << " became " << shown(resized);
  EXPECT_EQ(resized.y, start.y) << shown(start) << " became " << shown(resized);

  // Space opens the dialog's Flags page; Return is its OK.
  ASSERT_EQ(runTool(x, {"xdotool", "windowfocus", "--sync", std::to_string(window), "key", "space"}), 0);
  const std::vector<Window> windows = x.findWindows("Wavenel", 2);
  ASSERT_EQ(windows.size(), 2u) << "the dialog did not open";
  const Window dialog = windows[0] == window ? windows[1] : windows[0];
  ASSERT_EQ(runTool(x, {"xdotool", "windowfocus", "--sync", std::to_string(dialog), "key", "Return"}), 0);
  ASSERT_TRUE(waitUntil([&] { return builds() == 3 && x.findWindows("Wavenel", 2, 0ms).size() == 1; }))
      << fileText(log);
  const Place afterOk = placeOf(x.display(), window);
  EXPECT_EQ(afterOk.x, start.x) << shown(start) << " became " << shown(afterOk);
  EXPECT_EQ(afterOk.y, start.y) << shown(start) << " became " << shown(afterOk);
  EXPECT_EQ(afterOk.width, 500);
  // What is on the screen there is the scene, not the desktop behind it.
  EXPECT_TRUE(waitUntil([&] { return brightnessAt(x.capture(), afterOk) > 60; }, 10s));

  saver.signal(SIGTERM);
  EXPECT_EQ(saver.wait(), 1) << fileText(log);
}

// --display shows the run on the display it names, whatever $DISPLAY says.
TEST(SaverWindowTest, TheDisplayOptionPutsTheWindowOnThatDisplay) {
  TempDir dir, serverDir;
  TestXServer x(false, serverDir.path());
  ASSERT_TRUE(x.ready());
  const auto log = dir / "run.log";
  ChildProcess saver({WAVENEL_BINARY, "-display", x.name(), "--window"},
                     {.changes = {{"DISPLAY", ":4999"},  // no server there
                                  {"HOME", dir.path().string()},
                                  {"XDG_CONFIG_HOME", (dir / "config").string()},
                                  {"XDG_DATA_HOME", (dir / "data").string()},
                                  {"XDG_RUNTIME_DIR", dir.path().string()}},
                      .output = log});
  const Window window = x.findWindow("Wavenel");
  ASSERT_NE(window, 0u) << fileText(log);
  EXPECT_TRUE(waitUntil([&] { return brightnessAt(x.capture(), placeOf(x.display(), window)) > 60; }))
      << "no scene in the window";
  saver.signal(SIGTERM);
  EXPECT_EQ(saver.wait(), 1) << fileText(log);
}

}  // namespace
}  // namespace wavenel::test
