// The program itself on an X server of the test's own, judged by what a
// user sees: the full-screen runs draw a lit, waving scene and build their
// 3D environment once, with and without a window manager.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include <X11/Xatom.h>
#include <X11/extensions/scrnsaver.h>

#include "screen_run.h"
#include "support/temp_dir.h"

namespace wavenel::test {
namespace {

using namespace std::chrono_literals;

// Whether the process has a file mapped whose path holds name.
bool mapsFile(pid_t pid, const std::string& name) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find(name) != std::string::npos) return true;
  return false;
}

// Whether a window shows a drawn picture (a dialog's face, text and
// edges) rather than one flat colour.
bool drawn(Display* display, Window window) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable) return false;
  XImage* image = XGetImage(display, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
  if (!image) return false;
  std::set<unsigned long> colours;
  for (int y = 0; y < a.height; y += 4)
    for (int x = 0; x < a.width; x += 4) colours.insert(XGetPixel(image, x, y));
  XDestroyImage(image);
  return colours.size() >= 6;
}

class SaverScreenTest : public ::testing::Test {
 protected:
  ChildSetup runEnvironment(const TestXServer& x, const std::filesystem::path& log = "/dev/null") const {
    return {.changes = {{"DISPLAY", x.name()},
                        {"HOME", dir.path().string()},
                        {"XDG_CONFIG_HOME", (dir / "config").string()},
                        {"XDG_DATA_HOME", (dir / "data").string()},
                        {"XDG_RUNTIME_DIR", dir.path().string()},
                        {"XSCREENSAVER_WINDOW", std::nullopt},
                        {"WAVENEL_DEBUG", "1"}},
            .output = log};
  }
  // Sends one key to a window (the biggest one named Wavenel, the saver's,
  // when none is given) through the X server's test input.
  void pressKey(const TestXServer& x, const std::string& key, Window window = 0) const {
    std::vector<std::string> args{"xdotool"};
    if (window) args.insert(args.end(), {"windowfocus", "--sync", std::to_string(window)});
    else args.insert(args.end(), {"search", "--name", "^Wavenel$", "windowfocus", "--sync"});
    args.insert(args.end(), {"key", key});
    ChildProcess xdotool(args, {.changes = {{"DISPLAY", x.name()}}, .output = "/dev/null"});
    EXPECT_EQ(xdotool.wait(), 0) << key;
  }

  TempDir dir;
};

struct ScreenCase {
  const char* name;
  std::vector<std::string> args;
  bool windowManager;
  bool pressF;         // start in a window, then F into full screen
  int expectedBuilds;  // environment builds over the whole run
};

const ScreenCase kFullScreenCases[] = {
    {"SaverNoWindowManager", {"/s"}, false, false, 1},
    {"SaverUnderTwm", {"/s"}, true, false, 1},
    {"TestRun", {"/t"}, false, false, 1},
    {"RootWithoutDaemonWindow", {"--root"}, false, false, 1},
    {"WindowThenFUnderTwm", {"--window"}, true, true, 2},
};

// A full-screen run fades its flag in within 4 s: 6 s after the window
// (or the switch) the picture is lit, a second later the flag has moved,
// and the environment was built once (the switch builds it once more).
TEST_F(SaverScreenTest, FullScreenIsLitWavesAndBuildsItsEnvironmentOnce) {
  for (const ScreenCase& c : kFullScreenCases) {
    SCOPED_TRACE(c.name);
    TempDir serverDir;
    TestXServer x(c.windowManager, serverDir.path());
    ASSERT_TRUE(x.ready()) << "Xvfb" << (c.windowManager ? " with twm" : "") << " did not start";
    const auto log = dir / (std::string(c.name) + ".log");
    std::vector<std::string> args{WAVENEL_BINARY};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ChildProcess saver(args, runEnvironment(x, log));
    ASSERT_NE(x.findWindow("Wavenel"), 0u) << fileText(log);
    if (c.pressF) {
      // F once the window's environment is built, so that F builds another.
      EXPECT_TRUE(waitUntil([&] { return countOccurrences(fileText(log), "3D environment started") == 1; }));
      pressKey(x, "f");
    }
    // The flag fades in within 4 s of the start; on a loaded machine the
    // start itself may take longer, so the picture is read until it is lit,
    // then until it has moved, a second or more later.
    ScreenPicture first, second;
    waitUntil([&] { return (first = x.capture()).meanBrightness() > 60.0; }, kPatience, 250ms);
    std::this_thread::sleep_for(1s);
    waitUntil([&] { return first.changedShare(second = x.capture()) > 0.01; }, kPatience / 2, 500ms);
    saver.signal(SIGTERM);
    EXPECT_EQ(saver.wait(), 1);

    const std::string output = fileText(log);
    EXPECT_EQ(countOccurrences(output, "3D environment started"), c.expectedBuilds) << output;
    EXPECT_EQ(countOccurrences(output, "full screen\n"), 1) << output;
    EXPECT_GT(first.meanBrightness(), 60.0) << "a dark picture";
    EXPECT_GT(first.changedShare(second), 0.01) << "the flag does not move";
  }
}

// The saver window is disabled while the dialog is open: Esc pressed in it
// behind the Help page is dropped, not run when the dialog closes; after
// the dialog the saver takes keys again.
// The dialog is a module of its own: a run loads Qt only when it opens one.
TEST_F(SaverScreenTest, KeysToTheSaverWhileTheDialogIsOpenAreDropped) {
  TempDir serverDir;
  TestXServer x(false, serverDir.path());
  ASSERT_TRUE(x.ready());
  const auto log = dir / "dialog.log";
  ChildProcess saver({WAVENEL_BINARY, "/s"}, runEnvironment(x, log));
  const Window window = x.findWindow("Wavenel");
  ASSERT_NE(window, 0u) << fileText(log);
  std::this_thread::sleep_for(3500ms);  // keys in the grace time count as well; be past it
  EXPECT_FALSE(mapsFile(saver.pid(), "libQt6")) << "the run loaded Qt before any dialog";
  pressKey(x, "h", window);
  const std::vector<Window> windows = x.findWindows("Wavenel", 2);
  ASSERT_EQ(windows.size(), 2u) << "the dialog did not open";
  EXPECT_TRUE(mapsFile(saver.pid(), "wavenel-dialog.so"));
  // The dialog takes keys once it shows.
  EXPECT_TRUE(waitUntil([&] { return drawn(x.display(), windows[1]); })) << "the dialog was not drawn";
  pressKey(x, "Escape", windows[0]);  // the saver window, behind the dialog
  std::this_thread::sleep_for(500ms);
  pressKey(x, "Escape", windows[1]);  // the dialog: Cancel
  EXPECT_TRUE(waitUntil([&] { return x.findWindows("Wavenel", 2, 0ms).size() < 2; })) << "the dialog stayed";
  // Time for the saver to act on the key behind the dialog, were it kept.
  std::this_thread::sleep_for(2s);
  EXPECT_TRUE(saver.running()) << "the Esc pressed behind the dialog ended the saver";
  pressKey(x, "Escape", window);
  EXPECT_EQ(saver.wait(), 1) << fileText(log);
}

// The saver window shows the program's icon 100 (a 64 x 64 picture) to the
// window system.
TEST_F(SaverScreenTest, TheSaverWindowCarriesTheProgramsIcon) {
  TempDir serverDir;
  TestXServer x(false, serverDir.path());
  ASSERT_TRUE(x.ready());
  ChildProcess saver({WAVENEL_BINARY, "--window"}, runEnvironment(x));
  const Window window = x.findWindow("Wavenel");
  ASSERT_NE(window, 0u);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom icon = XInternAtom(x.display(), "_NET_WM_ICON", False);
  ASSERT_EQ(XGetWindowProperty(x.display(), window, icon, 0, 1 << 16, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data),
            Success);
  std::vector<unsigned long> words;
  if (data) words.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
  if (data) XFree(data);
  ASSERT_GE(words.size(), 2u) << "no icon";
  EXPECT_EQ(words[0], 64u);
  EXPECT_EQ(words[1], 64u);
  EXPECT_EQ(words.size(), 2u + 64u * 64u);
  saver.signal(SIGTERM);
  EXPECT_EQ(saver.wait(), 1);
}

// "Disable monitor sleep mode" off lets the X server's own screen saver
// blank the display while the saver runs; on, the display stays awake.
TEST_F(SaverScreenTest, TheXServerBlanksTheDisplayUnlessMonitorSleepIsDisabled) {
  for (const bool disableSleep : {false, true}) {
    SCOPED_TRACE(disableSleep ? "DisableSleep on" : "DisableSleep off");
    TempDir serverDir;
    TestXServer x(false, serverDir.path());
    ASSERT_TRUE(x.ready());
    std::filesystem::create_directories(dir / "config/wavenel");
    writeFile(dir / "config/wavenel/settings.reg",
              std::string("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Strevin\\Quorvane\\Wavenel]\n"
                          "\"DisableSleep\"=hex:0") +
                  (disableSleep ? "1" : "0") + "\n");
    ChildProcess saver({WAVENEL_BINARY, "--window"}, runEnvironment(x));
    ASSERT_NE(x.findWindow("Wavenel"), 0u);
    // Blank after 2 s without input, counted from now.
    for (std::vector<std::string> args : {std::vector<std::string>{"xset", "s", "2", "2"}, {"xset", "s", "reset"}}) {
      ChildProcess xset(args, {.changes = {{"DISPLAY", x.name()}}, .output = "/dev/null"});
      ASSERT_EQ(xset.wait(), 0);
    }
    int state = -1;
    const auto blanked = [&] {
      XScreenSaverInfo* info = XScreenSaverAllocInfo();
      state = XScreenSaverQueryInfo(x.display(), DefaultRootWindow(x.display()), info) ? info->state : -1;
      XFree(info);
      return state == ScreenSaverOn;
    };
    // Blanking comes 2 s on (later on a loaded machine); staying awake is
    // judged at twice that.
    if (disableSleep) std::this_thread::sleep_for(4s);
    EXPECT_EQ(disableSleep ? blanked() : waitUntil(blanked), !disableSleep) << "screen saver state " << state;
    saver.signal(SIGTERM);
    EXPECT_EQ(saver.wait(), 1);
  }
}

}  // namespace
}  // namespace wavenel::test
