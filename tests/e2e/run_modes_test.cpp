// The real program on an X server of its own, in each of its run modes,
// judged as a user sees it: the picture lights up after the fade-in, the
// flag waves the right way up, the 3D environment is built once, and the
// run ends on its signal with its exit code and leaves its settings behind.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/saver_look.h"
#include "e2e/x_session.h"
#include "image/photo_fixtures.h"
#include "support/temp_dir.h"

namespace wavenel::test {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kScreenWidth = 800, kScreenHeight = 600;
constexpr int kHostWidth = 320, kHostHeight = 240;        // another program's window
constexpr int kPreviewWidth = 152, kPreviewHeight = 112;  // the preview's picture

// Where a mode's picture is judged.
enum class Place {
  Screen,      // the whole screen
  OwnWindow,   // the program's window
  HostWindow,  // the window the test made for it
};

// The window the test makes for the program before it starts.
enum class Host {
  None,
  ScreenSaverWindow,  // covering the screen, named by $XSCREENSAVER_WINDOW, as the daemon does
  Argument,           // a small one, named on the command line as "{host}"
};

enum class Ending {
  Key,        // the key endKey, pressed in the program's window
  Terminate,  // SIGTERM, as the daemon ends a blanking
  HostGone,   // the test's window is destroyed
};

// One run mode and what it must show; a row names only what differs from
// a full-screen saver run of its own.
struct Mode {
  const char* name;
  std::vector<std::string> args;
  bool twm = false;  // under a window manager
  int screens = 1;   // one run on each X screen
  Host host = Host::None;
  Place place = Place::Screen;
  int toggles = 0;     // F presses, each switching between window and full screen
  bool scene = true;   // the waving 3D scene (the preview shows a still picture)
  Ending ending = Ending::Key;
  const char* endKey = "Return";  // not a command key: any key ends a full-screen run
  int exitCode = 1;               // a saver run's ordinary end
  int builds = 1;                 // lines of kBuildLine in each run's log
  bool saves = true;              // the settings file is written at the end
};

void PrintTo(const Mode& m, std::ostream* out) { *out << m.name; }

const Mode kModes[] = {
    {.name = "FullScreen", .args = {"/s"}},
    {.name = "FullScreenUnderTwm", .args = {"/s"}, .twm = true},
    {.name = "TestRun", .args = {"/t"}},
    {.name = "RootOnTheWholeScreen", .args = {"--root"}, .ending = Ending::Terminate},
    {.name = "Window", .args = {"--window"}, .place = Place::OwnWindow, .endKey = "Escape"},
    {.name = "WindowToFullScreenAndBack",
     .args = {"--window"},
     .place = Place::OwnWindow,
     .toggles = 2,
     .endKey = "Escape",
     .builds = 3},
    {.name = "RootInTheDaemonsWindow",
     .args = {"--root"},
     .host = Host::ScreenSaverWindow,
     .place = Place::HostWindow,
     .ending = Ending::Terminate},
    {.name = "RootOnTwoScreens",
     .args = {"--root"},
     .screens = 2,
     .host = Host::ScreenSaverWindow,
     .place = Place::HostWindow,
     .ending = Ending::Terminate},
    {.name = "InsideAForeignWindow",
     .args = {"--window-id", "{host}"},
     .host = Host::Argument,
     .place = Place::HostWindow,
     .ending = Ending::HostGone},
    // Not a saver run: no 3D environment, and the settings stay as they were.
    {.name = "Preview",
     .args = {"/p", "{host}"},
     .host = Host::Argument,
     .place = Place::HostWindow,
     .scene = false,
     .ending = Ending::HostGone,
     .exitCode = 0,
     .builds = 0,
     .saves = false},
};

constexpr const char* kTwmConfig = "RandomPlacement\nUsePPosition \"on\"\nNoGrabServer\n";


class RunModeTest : public ::testing::TestWithParam<Mode> {
 protected:
  // One program on one screen.
  struct Run {
    int screen = 0;
    XWindow host = 0;
    fs::path log;
    std::unique_ptr<ChildProcess> program;
  };

  void start(XServer& x, Run& run) {
    const Mode& m = GetParam();
    if (m.host == Host::ScreenSaverWindow)
      run.host = makeWindow(x.display(), run.screen, kScreenWidth, kScreenHeight, 0);
    if (m.host == Host::Argument) run.host = makeWindow(x.display(), run.screen, kHostWidth, kHostHeight, 0xFFFFFF);
    std::vector<std::string> argv = {WAVENEL_BINARY};
    for (const std::string& a : m.args) argv.push_back(a == "{host}" ? std::to_string(run.host) : a);
    run.log = home.path("program" + std::to_string(run.screen) + ".log");
    run.program = std::make_unique<ChildProcess>(
        argv, ChildSetup{.environment = home.environment(x.displayName(run.screen),
                                                         m.host == Host::ScreenSaverWindow ? run.host : 0),
                         .output = run.log});
    ASSERT_TRUE(run.program->started());
  }

  // What the place shows now.
  Bitmap take(XServer& x, const Run& run, Place place) const {
    switch (place) {
      case Place::Screen: return capture(x.display(), x.root(run.screen));
      case Place::OwnWindow: return capture(x.display(), findWindow(x.display(), x.root(run.screen), "Wavenel"));
      case Place::HostWindow:
        return GetParam().scene ? capture(x.display(), run.host)
                                : capture(x.display(), run.host, kPreviewWidth, kPreviewHeight);
    }
    return {};
  }

  void judge(XServer& x, const Run& run, Clock::time_point started) {
    const Mode& m = GetParam();
    Place place = m.place;
    for (int phase = 0; phase <= m.toggles; ++phase) {
      SCOPED_TRACE("screen " + std::to_string(run.screen) + ", after " + std::to_string(phase) + " F presses");
      if (phase > 0) {
        pressKey(x.display(), findWindow(x.display(), x.root(run.screen), "Wavenel"), "f");
        place = place == Place::Screen ? Place::OwnWindow : Place::Screen;
      }
      // A start fades in first; a switch keeps the fade where it was.
      const Clock::time_point from = phase == 0 ? started + kFadeIn : Clock::now();
      const Look look = watch([&] { return take(x, run, place); }, m.scene, from);
      keepPictures(std::string("e2e_") + m.name + "_" + std::to_string(run.screen) + "_" + std::to_string(phase), look);
      EXPECT_GE(look.lit, kLitShare) << "the picture stays dark";
      if (!m.scene) continue;
      EXPECT_TRUE(look.flag.shown(look.first)) << "no flag: " << look.flag.green << " green, " << look.flag.magenta
                                               << " magenta pixels";
      EXPECT_TRUE(look.flag.upright()) << "the hoist's top quarter is not top left";
      EXPECT_GE(look.waved, kWavedShare) << "the flag does not move";
    }
  }

  void end(XServer& x, Run& run) {
    const Mode& m = GetParam();
    switch (m.ending) {
      case Ending::Key: pressKey(x.display(), findWindow(x.display(), x.root(run.screen), "Wavenel"), m.endKey); break;
      case Ending::Terminate: run.program->signal(SIGTERM); break;
      case Ending::HostGone: destroyWindow(x.display(), run.host); break;
    }
  }

  ProgramHome home;
};

TEST_P(RunModeTest, ShowsTheWavingFlagAndEndsOnItsSignal) {
  const Mode& m = GetParam();
  XServer x(m.screens, kScreenWidth, kScreenHeight, home.path("xvfb.log"));
  ASSERT_TRUE(x.ready()) << firstPart(home.path("xvfb.log"));
  std::unique_ptr<ChildProcess> twm;
  if (m.twm) {
    writeFile(home.home() / ".twmrc", kTwmConfig);
    twm = std::make_unique<ChildProcess>(
        std::vector<std::string>{"twm"},
        ChildSetup{.environment = home.environment(x.displayName(0), 0), .output = home.path("twm.log")});
    ASSERT_TRUE(waitUntil([&] { return windowManagerRuns(x.display(), x.root(0)); })) << "twm did not start";
  }

  std::vector<Run> runs(std::size_t(m.screens));
  for (int s = 0; s < m.screens; ++s) {
    runs[std::size_t(s)].screen = s;
    start(x, runs[std::size_t(s)]);
  }
  const Clock::time_point started = Clock::now();
  for (Run& run : runs) judge(x, run, started);
  for (Run& run : runs) end(x, run);
  for (Run& run : runs) {
    SCOPED_TRACE("screen " + std::to_string(run.screen));
    EXPECT_EQ(run.program->wait(kPatience), m.exitCode);
    EXPECT_EQ(linesWith(run.log, kBuildLine), m.builds) << "times the 3D environment was built";
    if (HasFailure()) std::printf("--- program log, screen %d\n%s\n", run.screen, firstPart(run.log).c_str());
  }
  if (m.saves) {
    const std::vector<unsigned char> saved = readFile(home.settingsFile());
    EXPECT_NE(std::string(saved.begin(), saved.end()).find("\"Windmode\""), std::string::npos)
        << "the settings were not written";
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, RunModeTest, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

// The test flag as the photo of each kind a phone or a browser saves; the
// HEIC one stored turned, as a phone held on its side stores it, with the
// turn back in the file.
struct PhotoKind {
  const char* name;
  const char* file;
  std::function<std::vector<unsigned char>(const test::RgbPicture&)> encode;
};

void PrintTo(const PhotoKind& k, std::ostream* out) { *out << k.name; }

const PhotoKind kPhotoKinds[] = {
    {"Png", "flag.png", nullptr},
    {"HeicTakenSideways", "IMG_0001.HEIC",
     [](const test::RgbPicture& p) {
       return test::encodeHeif(p.turnedAnticlockwise(), heif_compression_HEVC, test::Orientation::TurnClockwise);
     }},
    {"Avif", "flag.avif", [](const test::RgbPicture& p) { return test::encodeHeif(p, heif_compression_AV1); }},
    {"Webp", "flag.webp", [](const test::RgbPicture& p) { return test::encodeWebp(p, false); }},
};

test::RgbPicture testFlagPicture() {
  const Bitmap flag = testFlag();
  return test::RgbPicture(flag.width(), flag.height(), [&](int x, int y) {
    const Rgb c = rgbOf(flag.pixel(x, y));
    return test::RgbPixel{std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b)};
  });
}

class FlagOrientationTest : public ::testing::TestWithParam<PhotoKind> {};

// The snapshot draws the scene without a display: the test flag flies with
// its top-hoist quarter top left, next to the pole.
TEST_P(FlagOrientationTest, TheHoistsTopCornerIsTopLeftNextToThePole) {
  ProgramHome home;
  if (GetParam().encode) {
    const std::vector<unsigned char> bytes = GetParam().encode(testFlagPicture());
    ASSERT_FALSE(bytes.empty()) << "the encoder is missing";
    home.replacePhoto(GetParam().file, bytes);
  }
  const fs::path shot = home.path("shot.png");
  // One seed: in some gusts the flag swings so far left that the pole leaves the picture.
  ChildProcess program({WAVENEL_BINARY, "--snapshot", shot.string(), "--size", "640x480", "--seconds", "6", "--flag",
                        std::to_string(kTestFlagId), "--seed", "1"},
                       ChildSetup{.environment = home.environment("", 0), .output = home.path("snapshot.log")});
  ASSERT_EQ(program.wait(60s), 0) << firstPart(home.path("snapshot.log"));
  const Bitmap picture = readPng(shot);
  ASSERT_FALSE(picture.empty());
  if (const char* folder = std::getenv("WAVENEL_SNAPSHOT_DIR"))
    writePng(picture, fs::path(folder) / (std::string("e2e_orientation_") + GetParam().name + ".png"));
  const FlagView flag = findFlag(picture);
  ASSERT_TRUE(flag.shown(picture)) << flag.green << " green, " << flag.magenta << " magenta pixels\n"
                                   << firstPart(home.path("snapshot.log"));
  EXPECT_TRUE(flag.upright()) << "green centre (" << flag.greenX << ", " << flag.greenY << "), magenta centre ("
                              << flag.magentaX << ", " << flag.magentaY << ")";
  EXPECT_TRUE(poleAtHoist(picture, flag)) << "no pole left of x = " << flag.hoistLeft;
}

INSTANTIATE_TEST_SUITE_P(Photos, FlagOrientationTest, ::testing::ValuesIn(kPhotoKinds),
                         [](const ::testing::TestParamInfo<PhotoKind>& info) { return std::string(info.param.name); });

// Every shape of screen shows the whole 4:3 picture: in Scenic and Centered
// the pole with its ball and the flag's whole outline, in Close Up and
// Macro the flag across as much of the width as at 4:3; and sky wherever
// nothing else is, up to every edge.
struct Shape {
  const char* name;
  int width, height;
};
constexpr Shape kShapes[] = {{"4:3", 640, 480},  {"5:4", 600, 480},  {"16:10", 768, 480},
                             {"16:9", 854, 480}, {"21:9", 1120, 480}, {"9:16", 480, 854}};
struct ViewCase {
  const char* view;
  bool whole;  // pole and whole flag in the picture; else the flag fills the width as at 4:3, as far as it can
};
constexpr ViewCase kViews[] = {{"scenic", true}, {"closeup", false}, {"macro", false}, {"centered", true}};

bool flagPixel(Rgb c) { return hoistGreen(c) || fieldMagenta(c); }
bool poleBall(Rgb c) { return c.r > 110 && c.g > 70 && c.r > c.b + 70 && c.g > c.b + 30; }

// What one picture shows of the flag, the pole's ball and the edges.
struct Framing {
  double flagColumns = 0;  // share of the columns the flag shows in
  int flagOnEdge = 0;  // flag pixels on the edges
  bool ballSeen = false, ballOnEdge = false, poleBelowBall = false;
  int darkEdgePixels = 0;  // nothing drawn: black or the clear grey
};

Framing frame(const Bitmap& b) {
  Framing f;
  const int w = b.width(), h = b.height();
  std::vector<int> flagColumns(std::size_t(w), 0);
  int ballLeft = w, ballRight = -1, ballBottom = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgb c = rgbOf(b.pixel(x, y));
      const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      if (flagPixel(c)) {
        ++flagColumns[std::size_t(x)];
        f.flagOnEdge += edge;
      } else if (poleBall(c)) {
        ballLeft = std::min(ballLeft, x), ballRight = std::max(ballRight, x), ballBottom = std::max(ballBottom, y);
        f.ballOnEdge = f.ballOnEdge || edge;
      }
      // (The flag's name is written in the bottom right corner.)
      const bool name = x > w / 2 && y > h - 30;
      const bool cleared = c.r == c.g && c.g == c.b && (c.r == 0 || c.r == 0x44);
      if (edge && !name && cleared) ++f.darkEdgePixels;
    }
  f.flagColumns = double(std::count_if(flagColumns.begin(), flagColumns.end(), [](int n) { return n >= 2; })) / w;
  f.ballSeen = ballRight - ballLeft >= 4;
  if (f.ballSeen) {
    // The pole: grey under the ball for a good way down (the flag's hoist
    // may hide part of its middle).
    const int length = std::min(h - 1 - ballBottom, h / 4);
    for (int x = ballLeft; x <= ballRight && length > 10; ++x) {
      int grey = 0;
      for (int y = ballBottom + 1; y <= ballBottom + length; ++y) grey += poleGrey(rgbOf(b.pixel(x, y)));
      f.poleBelowBall = f.poleBelowBall || grey * 10 > length * 6;
    }
  }
  return f;
}

TEST(ScreenShapeTest, EveryShapeShowsTheWhole43PictureInEveryView) {
  ProgramHome home;
  for (const ViewCase& v : kViews) {
    // One snapshot per shape, side by side, all with the same wind: the
    // gusts of another seed may blow the fly's tip off any picture.
    std::vector<std::unique_ptr<ChildProcess>> runs;
    for (const Shape& s : kShapes) {
      const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
      const std::string name = std::string(v.view) + "_" + size;
      runs.push_back(std::make_unique<ChildProcess>(
          std::vector<std::string>{WAVENEL_BINARY, "--snapshot", home.path(name + ".png").string(), "--size", size,
                                   "--view", v.view, "--seconds", "5", "--flag", std::to_string(kTestFlagId),
                                   "--seed", "1"},
          ChildSetup{.environment = home.environment("", 0), .output = home.path(name + ".log")}));
    }
    double columnsAt43 = 0;
    for (std::size_t i = 0; i < std::size(kShapes); ++i) {
      const Shape& s = kShapes[i];
      const std::string name = std::string(v.view) + "_" + std::to_string(s.width) + "x" + std::to_string(s.height);
      SCOPED_TRACE(std::string(v.view) + " at " + s.name);
      ASSERT_EQ(runs[i]->wait(120s), 0) << firstPart(home.path(name + ".log"));
      const Bitmap picture = readPng(home.path(name + ".png"));
      ASSERT_EQ(picture.width(), s.width);
      if (const char* folder = std::getenv("WAVENEL_SNAPSHOT_DIR"))
        writePng(picture, fs::path(folder) / ("e2e_shape_" + name + ".png"));
      const Framing f = frame(picture);
      EXPECT_EQ(f.darkEdgePixels, 0) << "the sky does not reach every edge";
      if (i == 0) columnsAt43 = f.flagColumns;
      if (v.whole) {
        // The fly's tip may touch an edge as it waves, as it does at 4:3
        // (Centered, the wind blowing right).
        EXPECT_LT(f.flagOnEdge, s.height / 20) << "the flag runs off the picture";
        EXPECT_TRUE(f.ballSeen && !f.ballOnEdge) << "the pole's ball is not wholly in the picture";
        EXPECT_TRUE(f.poleBelowBall) << "no pole under the ball";
      } else {
        // The width of the 4:3 picture fills the target's, up to a shape so
        // wide that this would cut off more than a tenth of the flag's height:
        // beyond that the sky beside it grows.
        const double aspect = double(s.height) / s.width, widthShown = std::max(1.0, 0.9 * 0.75 / aspect);
        EXPECT_GT(f.flagColumns, columnsAt43 / widthShown - 0.03)
            << "more sky beside the flag than the shape needs (" << columnsAt43 << " at 4:3)";
      }
    }
  }
}

// A full-screen run in a mode other than the desktop's, with no window
// manager to fit the window: the window covers the new mode exactly, the
// picture fills it from the top edge, the 3D environment is built once, and
// the desktop's mode comes back at the end.
TEST(FullScreenModeTest, AnotherModeIsCoveredExactlyAndPutBackAtTheEnd) {
  ProgramHome home;
  XServer x(1, 1280, 720, home.path("xvfb.log"));
  ASSERT_TRUE(x.ready()) << firstPart(home.path("xvfb.log"));
  // Xvfb's one output takes a second mode through RandR.
  const std::vector<std::string> env = home.environment(x.displayName(0), 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"xrandr", "--newmode", "1024x600", "49", "1024", "1072", "1168", "1312", "600", "603",
                                 "613", "624"},
        std::vector<std::string>{"xrandr", "--addmode", "screen", "1024x600"}}) {
    ChildProcess xrandr(args, ChildSetup{.environment = env, .output = home.path("xrandr.log")});
    ASSERT_EQ(xrandr.wait(20s), 0) << firstPart(home.path("xrandr.log"));
  }
  // The second mode of the 32-bit ones (the modes run largest first).
  writeFile(home.settingsFile(),
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Strevin\\Quorvane\\Wavenel]\n"
            "\"FlagSet\"=hex:01,00,00,00,e8,03,00,00\n\"Screen\"=hex:02\n\"ScreenBitMode\"=hex:02\n");
  const fs::path log = home.path("program.log");
  ChildProcess program({WAVENEL_BINARY, "/s"}, ChildSetup{.environment = env, .output = log});
  const Clock::time_point started = Clock::now();
  const Look look = watch([&] { return capture(x.display(), x.root(0)); }, true, started + kFadeIn);
  keepPictures("e2e_full_screen_mode", look);
  EXPECT_EQ(look.first.width(), 1024) << "the mode did not change";
  EXPECT_EQ(look.first.height(), 600);
  EXPECT_TRUE(look.flag.shown(look.first) && look.flag.upright()) << "no flag the right way up";
  // The top row is the picture (sky, or a cloud passing), not the dark
  // clear colour of a window hanging below it.
  int drawn = 0;
  for (int px = 0; px < look.first.width(); ++px) drawn += lit(rgbOf(look.first.pixel(px, 0)));
  EXPECT_GT(drawn, look.first.width() * 8 / 10) << "the picture does not reach the top edge";
  const Bitmap window = capture(x.display(), findWindow(x.display(), x.root(0), "Wavenel"));
  EXPECT_EQ(window.width(), 1024) << "the window does not cover the mode";
  EXPECT_EQ(window.height(), 600);
  pressKey(x.display(), findWindow(x.display(), x.root(0), "Wavenel"), "Return");
  EXPECT_EQ(program.wait(kPatience), 1);
  EXPECT_EQ(linesWith(log, kBuildLine), 1) << "times the 3D environment was built\n" << firstPart(log);
  EXPECT_EQ(capture(x.display(), x.root(0)).width(), 1280) << "the desktop's mode is not back";
}

// The share of lit pixels in the top left width x height of a picture.
double litShareIn(const Bitmap& b, int width, int height) {
  if (b.width() < width || b.height() < height) return 0;
  int n = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) n += lit(rgbOf(b.pixel(x, y)));
  return double(n) / (double(width) * height);
}

// Dragging the window's size: every picture on the way stays lit where the
// window was before (a grown part is black until the next frame reaches
// it), and once the size stands still the 3D environment is built once for
// it, the flag and its fade going on.
TEST(WindowResizeTest, ADragKeepsThePictureAndRebuildsOnceAtTheEnd) {
  ProgramHome home;
  XServer x(1, kScreenWidth, kScreenHeight, home.path("xvfb.log"));
  ASSERT_TRUE(x.ready()) << firstPart(home.path("xvfb.log"));
  const fs::path log = home.path("program.log");
  ChildProcess program({WAVENEL_BINARY, "--window"},
                       ChildSetup{.environment = home.environment(x.displayName(0), 0), .output = log});
  const Clock::time_point started = Clock::now();
  auto window = [&] { return findWindow(x.display(), x.root(0), "Wavenel"); };
  auto take = [&] { return capture(x.display(), window()); };
  const Look before = watch(take, true, started + kFadeIn);
  ASSERT_GE(before.lit, kLitShare) << firstPart(log);
  ASSERT_EQ(linesWith(log, kBuildLine), 1);
  // The drag: ten steps 40 ms apart, each a 4:3 size (the window keeps to
  // 4:3), from the first size up to 640 x 480.
  const int width0 = before.first.width(), height0 = before.first.height();
  constexpr int kSteps = 10, kWidth = 640, kHeight = 480;
  // A loaded machine can stretch a step past the time the program waits
  // for the size to stand still; each such pause may rightly build once.
  int pauses = 0;
  Clock::time_point last = Clock::now();
  for (int step = 1; step <= kSteps; ++step) {
    if (step > 1 && Clock::now() - last > 100ms) ++pauses;
    last = Clock::now();
    resizeWindow(x.display(), window(), width0 + (kWidth - width0) * step / kSteps,
                 height0 + (kHeight - height0) * step / kSteps);
    std::this_thread::sleep_for(40ms);
    const Bitmap seen = take();
    if (const char* folder = std::getenv("WAVENEL_SNAPSHOT_DIR"); folder && step == kSteps / 2)
      writePng(seen, fs::path(folder) / "e2e_resize_during.png");
    if (litShareIn(seen, width0, height0) < kLitShare) {
      ADD_FAILURE() << "dark at step " << step;
      if (const char* folder = std::getenv("WAVENEL_SNAPSHOT_DIR"))
        writePng(seen, fs::path(folder) / ("e2e_resize_dark_" + std::to_string(step) + ".png"));
    }
  }
  // Built once more for the last size, and lit all along the way there.
  Bitmap after;
  const bool rebuilt = waitUntil(
      [&] {
        after = take();
        if (litShareIn(after, width0, height0) < kLitShare) {
          ADD_FAILURE() << "dark while the size settles";
          if (const char* folder = std::getenv("WAVENEL_SNAPSHOT_DIR"))
            writePng(after, fs::path(folder) / "e2e_resize_dark_settling.png");
        }
        return linesWith(log, "3D environment started: 640x480") >= 1;
      },
      10s, 50ms);
  EXPECT_TRUE(rebuilt) << firstPart(log);
  for (int i = 0; i < 5; ++i) {  // the first pictures of the new environment
    after = take();
    EXPECT_GE(share(after, lit), kLitShare) << "dark after the rebuild: the fade started again";
    std::this_thread::sleep_for(100ms);
  }
  if (const char* folder = std::getenv("WAVENEL_SNAPSHOT_DIR")) writePng(after, fs::path(folder) / "e2e_resize_after.png");
  EXPECT_EQ(after.width(), kWidth);
  EXPECT_TRUE(findFlag(after).shown(after));
  const int builds = linesWith(log, kBuildLine);
  // Once for the drag; a loaded machine hands the program some steps late,
  // and a pause in the drag may rightly build once more; never once a step.
  EXPECT_GE(builds, 2);
  EXPECT_LE(builds, 1 + kSteps / 2 + pauses) << "times the 3D environment was built, with " << pauses
                                << " pauses in the drag\n" << firstPart(log);
  pressKey(x.display(), window(), "Escape");
  EXPECT_EQ(program.wait(kPatience), 1);
}

}  // namespace
}  // namespace wavenel::test
