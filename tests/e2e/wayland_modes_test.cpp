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
constexpr const char* kFirstOutput = "HEADLESS-1";

enum class Start {
  Direct,  // the test starts the program
  Idle,    // swayidle starts it when the seat has been idle
};

struct WaylandMode {
  const char* name;
  std::vector<std::string> args;
  int outputs = 1;
  bool fullScreen = true;  // judged on the output, else in its own window
  Start start = Start::Direct;
  const char* endKey = "Return";  // not a command key: any key ends a full-screen run
  int builds = 1;                 // lines of "3D environment started" in the log
};

void PrintTo(const WaylandMode& m, std::ostream* out) { *out << m.name; }

const WaylandMode kWaylandModes[] = {
    {.name = "FullScreen", .args = {"/s"}},
    {.name = "FullScreenOnTwoOutputs", .args = {"/s"}, .outputs = 2},
    // A tiling compositor gives the new window the output's width: one rebuild.
    {.name = "Window", .args = {"--window"}, .fullScreen = false, .endKey = "Escape", .builds = 2},
    {.name = "StartedByAnIdleTimeout", .args = {"/s"}, .start = Start::Idle},
};

class WaylandRunTest : public ::testing::TestWithParam<WaylandMode> {
 protected:
  std::string commandLine() const {
    std::string line = WAVENEL_BINARY;
    for (const std::string& a : GetParam().args) line += " " + a;
    return line;
  }

  ProgramHome home;
};

TEST_P(WaylandRunTest, ShowsTheWavingFlagWithNoXServerAndEndsOnAKey) {
  const WaylandMode& m = GetParam();
  WaylandSession wl(kOutputWidth, kOutputHeight, home.path("sway.log"));
  ASSERT_TRUE(wl.ready()) << firstPart(home.path("sway.log"));
  for (int n = 1; n < m.outputs; ++n) ASSERT_TRUE(wl.addOutput(kOutputWidth, kOutputHeight)) << "no output added";
  ASSERT_EQ(wl.outputs().size(), std::size_t(m.outputs));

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
  EXPECT_EQ(window->output, kFirstOutput) << "the scene is on another output";
  EXPECT_FALSE(reachesX(window->pid)) << "the program has an X display or a connection to an X server";

  auto take = [&] { return m.fullScreen ? wl.capture(kFirstOutput) : wl.capture(window->area); };
  const Look look = watch(take, true, (m.start == Start::Idle ? Clock::now() : started) + kFadeIn);
  keepPictures(std::string("e2e_wayland_") + m.name, look);
  EXPECT_GE(look.lit, kLitShare) << "the picture stays dark";
  EXPECT_TRUE(look.flag.shown(look.first)) << "no flag: " << look.flag.green << " green, " << look.flag.magenta
                                           << " magenta pixels";
  EXPECT_TRUE(look.flag.upright()) << "the hoist's top quarter is not top left";
  EXPECT_GE(look.waved, kWavedShare) << "the flag does not move";
  if (m.fullScreen) {
    const Bitmap whole = wl.capture(kFirstOutput);
    EXPECT_EQ(whole.width(), kOutputWidth);
    EXPECT_GE(share(whole, lit), kLitShare) << "the output is not covered";
  }

  EXPECT_TRUE(wl.pressKey(m.endKey));
  if (program) {
    EXPECT_EQ(program->wait(kPatience), 1);
  } else {
    EXPECT_TRUE(waitUntil([&] { return !wl.findWindow("Wavenel"); })) << "the key did not end the run";
  }
  EXPECT_EQ(linesWith(log, "3D environment started"), m.builds) << "times the 3D environment was built";
  const std::vector<unsigned char> saved = readFile(home.settingsFile());
  EXPECT_NE(std::string(saved.begin(), saved.end()).find("\"Windmode\""), std::string::npos)
      << "the settings were not written";
  if (HasFailure()) std::printf("--- program log\n%s\n", firstPart(log).c_str());
}

INSTANTIATE_TEST_SUITE_P(Modes, WaylandRunTest, ::testing::ValuesIn(kWaylandModes),
                         [](const ::testing::TestParamInfo<WaylandMode>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wavenel::test
