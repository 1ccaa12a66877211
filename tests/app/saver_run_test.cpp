// The program itself under the test's X display: a full-screen run starts,
// ends on Esc or SIGTERM, keeps one instance, and saves its settings; and
// the program without any display.
#include <gtest/gtest.h>
// After gtest: Xlib's None and Status macros clash with its names.
#include <X11/Xlib.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace wavenel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

int run(const std::string& command) { return std::system(command.c_str()); }

std::string textOf(const fs::path& file) {
  if (!fs::exists(file)) return {};
  const std::vector<unsigned char> bytes = readFile(file);
  return std::string(bytes.begin(), bytes.end());
}

// Waits until count windows named Wavenel are mapped.
bool waitForWindow(int count = 1) {
  const std::string search =
      "test \"$(xdotool search --onlyvisible --name '^Wavenel$' 2>/dev/null | wc -l)\" -ge " + std::to_string(count);
  return waitUntil([&] { return run(search) == 0; });
}

class SaverRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  }
  fs::path errors() const { return dir / "stderr.txt"; }

  TempDir dir;
  ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").string()};
  ScopedEnv data{"XDG_DATA_HOME", (dir / "data").string()};
  ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().string()};
};

TEST_F(SaverRunTest, AFullScreenRunEndsOnEscAndKeepsOneInstance) {
  ChildProcess saver({WAVENEL_BINARY, "/s"});
  ASSERT_TRUE(waitForWindow());
  ChildProcess second({WAVENEL_BINARY, "/s"});
  EXPECT_EQ(second.wait(), 0);  // the running one is brought up instead
  run("xdotool search --name '^Wavenel$' windowactivate --sync >/dev/null 2>&1; xdotool key Escape");
  EXPECT_EQ(saver.wait(), 1);
  EXPECT_TRUE(std::filesystem::exists(dir / "config/wavenel/settings.reg"));
}

// The exact count of movements is checked on fed records; here the window
// system may add pointer events of its own, so only the grace time is.
TEST_F(SaverRunTest, MouseMovementEndsTheRunOnlyAfterTheGraceTime) {
  ChildProcess saver({WAVENEL_BINARY, "/s"});
  ASSERT_TRUE(waitForWindow());
  for (int i = 0; i < 3; ++i) run("xdotool mousemove " + std::to_string(50 + 10 * i) + " 50");
  EXPECT_EQ(saver.wait(std::chrono::milliseconds(300)), -1);
  std::this_thread::sleep_for(std::chrono::milliseconds(3300));
  for (int i = 0; i < 8; ++i) run("xdotool mousemove " + std::to_string(100 + 10 * i) + " 100");
  EXPECT_EQ(saver.wait(), 1);
}

TEST_F(SaverRunTest, SigtermEndsTheRunCleanlyAndSavesTheSettings) {
  ChildProcess saver({WAVENEL_BINARY, "/s"});
  ASSERT_TRUE(waitForWindow());
  kill(saver.pid(), SIGTERM);
  EXPECT_EQ(saver.wait(), 1);
  EXPECT_TRUE(std::filesystem::exists(dir / "config/wavenel/settings.reg"));
}

// Options stand in for the stored settings during the run only: with no
// settings file or with one, what the run saves is what was stored (or the
// defaults), never the options.
TEST_F(SaverRunTest, OptionsForARunAreNeverStored) {
  struct Case {
    const char* what;
    std::string before;  // the settings file's text before the run; empty: none
    std::vector<std::string> after;  // lines the file holds after it
  };
  const std::string header = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Strevin\\Quorvane\\Wavenel]\n";
  const Case cases[] = {
      {"a first run", "",
       {"\"SwitchDelay\"=hex:12,00,00,00", "\"Windmode\"=hex:00", "\"Viewmode\"=hex:00", "\"FlagInfoMode\"=hex:01"}},
      {"a run with stored settings",
       header + "\"SwitchDelay\"=hex:2d,00,00,00\n\"Windmode\"=hex:01\n\"Viewmode\"=hex:03\n\"FlagInfoMode\"=hex:01\n",
       {"\"SwitchDelay\"=hex:2d,00,00,00", "\"Windmode\"=hex:01", "\"Viewmode\"=hex:03", "\"FlagInfoMode\"=hex:01"}},
  };
  const fs::path file = dir / "config/wavenel/settings.reg";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "config");
    if (!c.before.empty()) {
      fs::create_directories(file.parent_path());
      writeFile(file, c.before);
    }
    ChildProcess saver({WAVENEL_BINARY, "--window", "--delay", "7", "--wind", "hurricane", "--view", "macro", "--no-name"});
    ASSERT_TRUE(waitForWindow());
    kill(saver.pid(), SIGTERM);
    EXPECT_EQ(saver.wait(), 1);
    const std::string saved = textOf(file);
    for (const std::string& line : c.after) EXPECT_NE(saved.find(line + "\n"), std::string::npos) << line << " in\n" << saved;
  }
}

// Without a window number /a runs the saver; with one it does its job (here
// nothing) and ends. A /p naming no window is a refusal (preview_test).
TEST_F(SaverRunTest, APasswordRunEndsWithoutAWindow) {
  ChildProcess p({WAVENEL_BINARY, "/a", "4242"});
  EXPECT_EQ(p.wait(), 0);
}


// What a user sees of the command line: answers and refusals end at once,
// each refusal in one line on standard error.
TEST(ProgramCommandLineTest, HelpVersionAndBadValuesEndAtOnceWithTheirExitCodes) {
  TempDir dir;
  ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").string()};
  ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().string()};
  struct Case {
    const char* args;
    int code;
    const char* out;  // part of standard output
    int errLines;     // lines on standard error
  };
  const Case cases[] = {
      {"--help", 0, "--wind gusty|windy|blustery|hurricane", 0},
      {"'/?'", 0, "/p N", 0},  // quoted: the shell would take it as a pattern
      {"--version", 0, "Wavenel 1.0", 0},
      {"--snapshot", 1, "", 1},
      {"--snapshot x.png --size 0x0", 1, "", 1},
      {"--snapshot x.png --seconds nan", 1, "", 1},
      {"--snapshot x.png --flag 999999", 1, "", 1},
      {"--snapshot x.png --flag 5", 1, "", 1},  // no flag has id 5
      {"--window-id garbage", 1, "", 1},
      {"--root --wind calm", 1, "", 1},
  };
  for (const Case& c : cases) {
    const std::string out = (dir / "out").string(), err = (dir / "err").string();
    int status = run(std::string("cd '") + dir.path().string() + "' && XSCREENSAVER_WINDOW= " + WAVENEL_BINARY + " " +
                     c.args + " >" + out + " 2>" + err);
    ASSERT_TRUE(WIFEXITED(status)) << c.args;
    EXPECT_EQ(WEXITSTATUS(status), c.code) << c.args;
    const std::string stdoutText = textOf(out), stderrText = textOf(err);
    EXPECT_NE(stdoutText.find(c.out), std::string::npos) << c.args << "\n" << stdoutText;
    EXPECT_EQ(std::count(stderrText.begin(), stderrText.end(), '\n'), c.errLines) << c.args << "\n" << stderrText;
    EXPECT_FALSE(std::filesystem::exists(dir / "x.png")) << c.args;
    EXPECT_FALSE(std::filesystem::exists(dir / "config/wavenel/settings.reg")) << c.args;
  }
  // An unknown option is followed by the usage, on standard error.
  int status = run(std::string(WAVENEL_BINARY) + " --frobnicate >/dev/null 2>" + (dir / "err").string());
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(textOf(dir / "err").find("Usage: wavenel"), std::string::npos);
}

// Only full-screen starts in the program's own window keep each other out
// (above). A snapshot, a run inside another program's window, and a --root
// run (the screen saver daemon starts one for every screen) go on beside one.
// The single-instance lock as the README describes it: a /s run turns a
// test run away, but a test run gives the lock up, so a /s started while it
// runs goes on beside it.
TEST_F(SaverRunTest, ATestRunIsTurnedAwayByAFullScreenRunButNotTheOtherWayRound) {
  {
    ChildProcess saver({WAVENEL_BINARY, "/s"});
    ASSERT_TRUE(waitForWindow());
    ChildProcess test({WAVENEL_BINARY, "/t"});
    EXPECT_EQ(test.wait(), 0) << "/t was not turned away by /s";
    kill(saver.pid(), SIGTERM);
    EXPECT_EQ(saver.wait(), 1);
  }
  ChildProcess test({WAVENEL_BINARY, "/t"});
  ASSERT_TRUE(waitForWindow());
  ChildProcess saver({WAVENEL_BINARY, "/s"});
  EXPECT_TRUE(waitForWindow(2)) << "/s was turned away by /t";
  for (ChildProcess* p : {&saver, &test}) {
    kill(p->pid(), SIGTERM);
    EXPECT_EQ(p->wait(), 1);
  }
}

TEST_F(SaverRunTest, RunsBesideAFullScreenRunAreNotTurnedAway) {
  ChildProcess saver({WAVENEL_BINARY, "/s"});
  ASSERT_TRUE(waitForWindow());

  const fs::path shot = dir / "shot.png";
  ChildProcess snapshot({WAVENEL_BINARY, "--snapshot", shot.string(), "--size", "160x120", "--seconds", "1"});
  EXPECT_EQ(snapshot.wait(60s), 0);
  EXPECT_TRUE(fs::exists(shot)) << "the snapshot was not written";

  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const std::string root = std::to_string(DefaultRootWindow(display));
  XCloseDisplay(display);
  const std::vector<std::vector<std::string>> beside = {{WAVENEL_BINARY, "--root"},
                                                        {WAVENEL_BINARY, "--window-id", root}};
  for (const auto& args : beside) {
    SCOPED_TRACE(args[1]);
    ChildProcess run(args, {.changes = {{"XSCREENSAVER_WINDOW", std::nullopt}}});
    EXPECT_EQ(run.wait(4s), -1) << "turned away";
    kill(run.pid(), SIGTERM);
    EXPECT_EQ(run.wait(), 1);
  }
  kill(saver.pid(), SIGTERM);
  EXPECT_EQ(saver.wait(), 1);
}

// A lock that cannot be made (here the runtime folder is a file) is no
// reason to stay away: every start goes on, and a run that would keep the
// lock says on standard error that it has none.
TEST_F(SaverRunTest, WithoutALockFileRunsGoOnAndSaySo) {
  const fs::path notAFolder = dir / "not-a-folder";
  writeFile(notAFolder, std::string());
  struct Case {
    const char* option;
    bool warns;
  };
  for (const Case& c : {Case{"/s", true}, Case{"/c", false}}) {
    SCOPED_TRACE(c.option);
    ChildProcess run({WAVENEL_BINARY, c.option},
                     {.changes = {{"XDG_RUNTIME_DIR", notAFolder.string()}}, .errors = errors()});
    EXPECT_EQ(run.wait(4s), -1) << "ended at once:\n" << textOf(errors());
    // The saver run ends as usual; the dialog is simply stopped.
    kill(run.pid(), c.warns ? SIGTERM : SIGKILL);
    const int code = run.wait();
    const std::string said = textOf(errors());
    if (c.warns) {
      EXPECT_EQ(code, 1);
      EXPECT_NE(said.find("warning"), std::string::npos) << said;
      EXPECT_NE(said.find(notAFolder.string()), std::string::npos) << said;
    } else {
      EXPECT_EQ(said.find("lock"), std::string::npos) << said;
    }
  }
}

// Without a display, every mode but the snapshot says which display it
// could not open, in one line, and ends at once with exit code 2; the
// snapshot draws off screen.
TEST(NoDisplayTest, EveryModeButTheSnapshotSaysWhichDisplayItCannotOpen) {
  TempDir dir;
  const EnvChanges homes = {{"XDG_CONFIG_HOME", (dir / "config").string()},
                            {"XDG_DATA_HOME", (dir / "data").string()},
                            {"XDG_RUNTIME_DIR", dir.path().string()},
                            {"WAYLAND_DISPLAY", std::nullopt}};
  struct Missing {
    std::optional<std::string> value;  // of DISPLAY
    std::string named;                 // in the line
  };
  // No server listens on display 4999.
  const Missing missing[] = {{std::nullopt, "DISPLAY"}, {std::string(":4999"), ":4999"}};
  const fs::path errors = dir / "stderr.txt";
  for (const Missing& m : missing)
    for (const char* option : {"--window", "/s", "--root", "/c", "/p"}) {
      SCOPED_TRACE(std::string(option) + " with DISPLAY " + m.value.value_or("unset"));
      EnvChanges env = homes;
      env.push_back({"DISPLAY", m.value});
      ChildProcess run({WAVENEL_BINARY, option, "4242"}, {.changes = env, .errors = errors});
      EXPECT_EQ(run.wait(), 2);
      const std::string said = textOf(errors);
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
      EXPECT_NE(said.find(m.named), std::string::npos) << said;
    }

  // --display names the display before anything opens one, over $DISPLAY.
  for (const std::optional<std::string>& display : {std::optional<std::string>(), std::optional<std::string>(":4998")}) {
    SCOPED_TRACE("--display :4999 with DISPLAY " + display.value_or("unset"));
    EnvChanges env = homes;
    env.push_back({"DISPLAY", display});
    ChildProcess run({WAVENEL_BINARY, "--display", ":4999", "--window"}, {.changes = env, .errors = errors});
    EXPECT_EQ(run.wait(10s), 2);
    EXPECT_NE(textOf(errors).find("\":4999\""), std::string::npos) << textOf(errors);
  }

  const fs::path shot = dir / "shot.png";
  EnvChanges env = homes;
  env.push_back({"DISPLAY", std::nullopt});
  ChildProcess snapshot({WAVENEL_BINARY, "--snapshot", shot.string(), "--size", "160x120", "--seconds", "1"},
                        {.changes = env});
  EXPECT_EQ(snapshot.wait(60s), 0);
  EXPECT_TRUE(fs::exists(shot));
}

// The same seed gives the same picture, byte for byte; another seed another
// picture (its clouds and its cloth's wind).
TEST(SnapshotSeedTest, TheSameSeedGivesTheSameBytesAndAnotherSeedAnother) {
  TempDir dir;
  const EnvChanges env = {{"XDG_CONFIG_HOME", (dir / "config").string()},
                          {"XDG_DATA_HOME", (dir / "data").string()},
                          {"XDG_RUNTIME_DIR", dir.path().string()},
                          {"DISPLAY", std::nullopt},
                          {"WAYLAND_DISPLAY", std::nullopt}};
  auto shoot = [&](const std::string& name, const std::string& seed) {
    const fs::path shot = dir / name;
    ChildProcess run({WAVENEL_BINARY, "--snapshot", shot.string(), "--size", "320x240", "--seconds", "3", "--seed",
                      seed},
                     {.changes = env});
    EXPECT_EQ(run.wait(60s), 0) << name;
    return textOf(shot);
  };
  const std::string first = shoot("first.png", "7"), again = shoot("again.png", "7"), other = shoot("other.png", "8");
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(first == again) << "two snapshots with --seed 7 differ";
  EXPECT_FALSE(first == other) << "--seed 8 drew the same picture as --seed 7";
}

}  // namespace
}  // namespace wavenel::test
