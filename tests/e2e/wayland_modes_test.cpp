// The real program on a headless Wayland compositor of its own, with no X
// server to reach: each run mode judged by what the compositor's outputs
// show, ended by a key typed into it, leaving its settings behind.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/saver_look.h"
#include "e2e/wayland_session.h"

namespace wavenel::test {
namespace {

constexpr int kOutputWidth = 1280, kOutputHeight = 720;

enum class Start {
  Direct,  // the test starts the program
  Idle,    // swayidle starts it when the seat has been idle
};

// What happens to the outputs beside the scene's while it runs.
enum class Outputs {
  Kept,
  // One is added, the second is taken away, then the scene's own.
  ComeAndGo,
};

struct WaylandMode {
  const char* name;
  std::vector<std::string> args;
  int outputs = 1;
  bool fullScreen = true;  // judged on the output, else in its own window
  Start start = Start::Direct;
  const char* endKey = "Return";  // not a command key: any key ends a full-screen run
  bool endOnCover = false;        // the key is typed on the second output
  Outputs change = Outputs::Kept;
  bool disableSleep = false;      // the setting "Disable monitor sleep mode"
  int builds = 1;                 // lines of "3D environment started" in the log
};

void PrintTo(const WaylandMode& m, std::ostream* out) { *out << m.name; }

const WaylandMode kWaylandModes[] = {
    {.name = "FullScreen", .args = {"/s"}, .disableSleep = true},
    {.name = "FullScreenOnTwoOutputs", .args = {"/s"}, .outputs = 2, .endOnCover = true},
    {.name = "OutputsComeAndGo", .args = {"/s"}, .outputs = 2, .change = Outputs::ComeAndGo},
    // A tiling compositor gives the new window its tile: one rebuild.
    {.name = "Window", .args = {"--window"}, .fullScreen = false, .endKey = "Escape", .builds = 2},
    {.name = "StartedByAnIdleTimeout", .args = {"/s"}, .start = Start::Idle},
};

bool isBlack(Rgb c) { return std::max({c.r, c.g, c.b}) < 16; }
bool knobGold(Rgb c) { return c.r > 150 && c.g > 90 && c.b < 90 && c.r > c.b + 80; }

// The size of the last build in the log: "3D environment started: WxH ...".
std::string lastBuildSize(const fs::path& log) {
  const std::vector<unsigned char> bytes = readFile(log);
  const std::string text(bytes.begin(), bytes.end());
  const std::string mark = std::string(kBuildLine) + ": ";
  const std::size_t at = text.rfind(mark);
  if (at == std::string::npos) return "";
  const std::size_t from = at + mark.size();
  return text.substr(from, text.find(' ', from) - from);
}

// Whether the output shows black all over, soon.
bool turnsBlack(const WaylandSession& wl, const std::string& output, const std::string& picture) {
  Bitmap shown;
  const bool black = waitUntil([&] { return share(shown = wl.capture(output), isBlack) > 0.99; });
  keepPicture(picture, shown);
  return black;
}

class WaylandRunTest : public ::testing::TestWithParam<WaylandMode> {
 protected:
  std::string commandLine() const {
    std::string line = WAVENEL_BINARY;
    for (const std::string& a : GetParam().args) line += " " + a;
    return line;
  }

  // The window's picture is the scene whole: drawn for the very size the
  // compositor gave the window (not cut off from a taller one), the pole
  // standing from its knob near the top down to the bottom edge.
  static void expectWholeScene(const Bitmap& b, const WaylandSession::Window& window, const fs::path& log) {
    const std::string size = std::to_string(window.area.width) + "x" + std::to_string(window.area.height);
    EXPECT_EQ(lastBuildSize(log), size) << "the picture is drawn for another size than the window's";
    const FlagView flag = findFlag(b);
    EXPECT_TRUE(poleAtHoist(b, flag)) << "no pole at the hoist";
    auto found = [&](int top, int bottom, bool (*test)(Rgb)) {
      for (int y = std::max(0, top); y <= std::min(b.height() - 1, bottom); ++y)
        for (int x = std::max(0, flag.hoistLeft - 40); x <= std::min(b.width() - 1, flag.hoistLeft + 10); ++x)
          if (test(rgbOf(b.pixel(x, y)))) return true;
      return false;
    };
    EXPECT_TRUE(found(0, b.height() / 4, knobGold)) << "no knob on the pole";
    EXPECT_TRUE(found(b.height() - 2, b.height() - 1, poleGrey)) << "the pole does not reach the bottom edge";
  }

  // With the setting on, the compositor counts the seat as busy while the
  // scene shows; off, the seat's idle time runs, as swayidle sees it.
  void expectIdleInhibited(const WaylandSession& wl, bool on) {
    const std::optional<WaylandSession::Window> scene = wl.findWindow("Wavenel");
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->inhibitIdle, on) << "the compositor's idle inhibition for the scene";
    if (on) return;
    const fs::path marker = home.path("idle");
    std::unique_ptr<ChildProcess> watcher =
        wl.startTool({"swayidle", "timeout", "1", "touch " + marker.string()}, {}, home.path("swayidle.log"));
    EXPECT_TRUE(waitUntil([&] { return fs::exists(marker); })) << "the seat never went idle";
  }

  // A new output is covered; taking one away, even the scene's, neither
  // ends the run nor stops the scene.
  void followOutputs(const WaylandSession& wl, ChildProcess& program, const std::string& first,
                     const std::string& second) {
    const std::optional<std::string> added = wl.addOutput(kOutputWidth, kOutputHeight);
    ASSERT_TRUE(added);
    EXPECT_TRUE(turnsBlack(wl, *added, std::string("e2e_wayland_") + GetParam().name + "_added"))
        << "the new output " << *added << " is not black";
    ASSERT_TRUE(wl.removeOutput(second)) << "the output " << second << " stays";
    const Look again = watch([&] { return wl.capture(first); }, true, Clock::now());
    keepPictures(std::string("e2e_wayland_") + GetParam().name + "_after", again);
    EXPECT_TRUE(program.running()) << "the run ended";
    EXPECT_TRUE(again.flag.shown(again.first) && again.waved >= kWavedShare) << "the scene stopped";
    EXPECT_TRUE(turnsBlack(wl, *added, std::string("e2e_wayland_") + GetParam().name + "_added_after"))
        << "the new output " << *added << " is not black";
    // The scene and one cover for each output left beside it.
    const int left = int(wl.outputs().size());
    EXPECT_TRUE(waitUntil([&] { return wl.windowsOf(program.pid()) == left; }))
        << wl.windowsOf(program.pid()) << " windows for " << left << " outputs";
    // With the scene's own output gone, the compositor moves the scene to
    // the one left, where it goes on.
    ASSERT_TRUE(wl.removeOutput(first)) << "the output " << first << " stays";
    const Look moved = watch([&] { return wl.capture(*added); }, true, Clock::now());
    keepPictures(std::string("e2e_wayland_") + GetParam().name + "_moved", moved);
    EXPECT_TRUE(program.running()) << "the run ended";
    EXPECT_TRUE(moved.flag.shown(moved.first) && moved.waved >= kWavedShare) << "the scene is not on " << *added;
  }

  ProgramHome home;
};

TEST_P(WaylandRunTest, ShowsTheWavingFlagWithNoXServerAndEndsOnAKey) {
  const WaylandMode& m = GetParam();
  using Kind = WaylandSession::Outputs;
  const Kind kind = m.change == Outputs::ComeAndGo ? Kind::Removable : Kind::Fixed;
  WaylandSession wl(kOutputWidth, kOutputHeight, home.path("sway.log"), kind);
  ASSERT_TRUE(wl.ready()) << firstPart(home.path("sway.log"));
  for (int n = 1; n < m.outputs; ++n) ASSERT_TRUE(wl.addOutput(kOutputWidth, kOutputHeight)) << "no output added";
  const std::vector<std::string> outputs = wl.outputs();
  ASSERT_EQ(outputs.size(), std::size_t(m.outputs));
  const std::string first = outputs.front(), second = outputs.back();
  if (m.disableSleep) home.addSetting("\"DisableSleep\"=hex:01");

  const fs::path log = home.path("program.log");
  const std::vector<std::string> env = home.waylandEnvironment(wl.socket());
  std::unique_ptr<ChildProcess> program, idle;
  if (m.start == Start::Direct) {
    std::vector<std::string> argv = {WAVENEL_BINARY};
    argv.insert(argv.end(), m.args.begin(), m.args.end());
    program = std::make_unique<ChildProcess>(argv, ChildSetup{.environment = env, .output = log});
    ASSERT_TRUE(program->started());
  } else {
    // As a user's session starts it: `swayidle -w timeout N 'wavenel /s'`.
    idle = wl.startTool({"swayidle", "-w", "timeout", "1", commandLine()}, env, log);
    ASSERT_TRUE(idle->started());
  }
  const Clock::time_point started = Clock::now();

  std::optional<WaylandSession::Window> window;
  ASSERT_TRUE(waitUntil([&] { return (window = wl.findWindow("Wavenel")) && window->area.width > 0; }))
      << "no window\n" << firstPart(log);
  EXPECT_EQ(window->fullScreen, m.fullScreen);
  EXPECT_EQ(window->output, first) << "the scene is on another output";
  EXPECT_FALSE(reachesX(window->pid)) << "the program has an X display or a connection to an X server";

  auto take = [&] { return m.fullScreen ? wl.capture(first) : wl.capture(window->area); };
  const Look look = watch(take, true, (m.start == Start::Idle ? Clock::now() : started) + kFadeIn);
  keepPictures(std::string("e2e_wayland_") + m.name, look);
  EXPECT_GE(look.lit, kLitShare) << "the picture stays dark";
  EXPECT_TRUE(look.flag.shown(look.first)) << "no flag: " << look.flag.green << " green, " << look.flag.magenta
                                           << " magenta pixels";
  EXPECT_TRUE(look.flag.upright()) << "the hoist's top quarter is not top left";
  EXPECT_GE(look.waved, kWavedShare) << "the flag does not move";
  if (m.fullScreen) {
    const Bitmap whole = wl.capture(first);
    EXPECT_EQ(whole.width(), kOutputWidth);
    EXPECT_GE(share(whole, lit), kLitShare) << "the output is not covered";
  } else {
    expectWholeScene(look.first, *window, log);
  }
  if (m.outputs > 1) {
    EXPECT_TRUE(turnsBlack(wl, second, std::string("e2e_wayland_") + m.name + "_second"))
        << "the second output is not black";
  }
  expectIdleInhibited(wl, m.disableSleep);
  if (m.change == Outputs::ComeAndGo) followOutputs(wl, *program, first, second);

  if (m.endOnCover) {
    // The focus on a cover is the run's own: the scene goes on as it was.
    EXPECT_EQ(wl.runTool({"swaymsg", "focus", "output", second}), 0);
    const Look still = watch([&] { return wl.capture(first); }, true, Clock::now());
    EXPECT_GE(still.waved, kWavedShare) << "the scene stopped with the focus on the other output";
  }
  EXPECT_TRUE(wl.pressKey(m.endKey));
  if (program) {
    EXPECT_EQ(program->wait(kPatience), 1);
  } else {
    EXPECT_TRUE(waitUntil([&] { return !wl.findWindow("Wavenel"); })) << "the key did not end the run";
  }
  EXPECT_EQ(linesWith(log, kBuildLine), m.builds) << "times the 3D environment was built";
  const std::vector<unsigned char> saved = readFile(home.settingsFile());
  EXPECT_NE(std::string(saved.begin(), saved.end()).find("\"Windmode\""), std::string::npos)
      << "the settings were not written";
  if (HasFailure()) std::printf("--- program log\n%s\n", firstPart(log).c_str());
}

INSTANTIATE_TEST_SUITE_P(Modes, WaylandRunTest, ::testing::ValuesIn(kWaylandModes),
                         [](const ::testing::TestParamInfo<WaylandMode>& info) { return std::string(info.param.name); });

// The settings dialog through the toolkit's own Wayland plugin: it opens
// with its pages drawn, and Return (its OK) stores every setting.
TEST(WaylandDialogTest, OpensOnTheCompositorAndOkSaves) {
  ProgramHome home;
  WaylandSession wl(kOutputWidth, kOutputHeight, home.path("sway.log"));
  ASSERT_TRUE(wl.ready()) << firstPart(home.path("sway.log"));
  const fs::path log = home.path("program.log");
  ChildProcess program({WAVENEL_BINARY, "/c"},
                       ChildSetup{.environment = home.waylandEnvironment(wl.socket()), .output = log});
  ASSERT_TRUE(program.started());

  std::optional<WaylandSession::Window> dialog;
  ASSERT_TRUE(waitUntil([&] { return (dialog = wl.findWindow("Wavenel")) && dialog->area.width > 100; }))
      << "no dialog\n" << firstPart(log);
  EXPECT_FALSE(reachesX(dialog->pid)) << "the dialog has an X display or a connection to an X server";
  // Floating at the size it is drawn for, not stretched over a tile.
  EXPECT_LT(dialog->area.width, kOutputWidth * 3 / 4);
  EXPECT_LT(dialog->area.height, kOutputHeight * 3 / 4);
  // Its light background with the dark lines of the texts and controls.
  Bitmap shown;
  auto drawn = [&] {
    shown = wl.capture(dialog->area);
    return share(shown, lit) > 0.8 && share(shown, [](Rgb c) { return std::max({c.r, c.g, c.b}) < 64; }) > 0.005;
  };
  EXPECT_TRUE(waitUntil(drawn)) << "the dialog is not drawn";
  keepPicture("e2e_wayland_Dialog", shown);

  EXPECT_TRUE(wl.pressKey("Return"));
  EXPECT_EQ(program.wait(kPatience), 0);
  const std::vector<unsigned char> saved = readFile(home.settingsFile());
  EXPECT_NE(std::string(saved.begin(), saved.end()).find("\"Windmode\""), std::string::npos)
      << "OK did not store the settings";
  if (HasFailure()) std::printf("--- program log\n%s\n", firstPart(log).c_str());
}

}  // namespace
}  // namespace wavenel::test
