// The program itself under the test's X display: a full-screen run starts,
// ends on Esc or SIGTERM, keeps one instance, and saves its settings.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace wavenel::test {
namespace {

class Process {
 public:
  explicit Process(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }
  ~Process() {
    if (pid_ > 0 && !done_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The exit code, or -1 when it did not end in time.
  int wait(std::chrono::milliseconds limit = std::chrono::milliseconds(15000)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        done_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool done_ = false;
};

int run(const std::string& command) { return std::system(command.c_str()); }

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Waits until a window named Wavenel is mapped.
bool waitForWindow() {
  for (int i = 0; i < 600; ++i) {
    if (run("xdotool search --onlyvisible --name '^Wavenel$' >/dev/null 2>&1") == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class SaverRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  }
  TempDir dir;
  ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").string()};
  ScopedEnv data{"XDG_DATA_HOME", (dir / "data").string()};
  ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().string()};
};

TEST_F(SaverRunTest, AFullScreenRunEndsOnEscAndKeepsOneInstance) {
  Process saver({WAVENEL_BINARY, "/s"});
  ASSERT_TRUE(waitForWindow());
  Process second({WAVENEL_BINARY, "/s"});
  EXPECT_EQ(second.wait(), 0);  // the running one is brought up instead
  run("xdotool search --name '^Wavenel$' windowactivate --sync >/dev/null 2>&1; xdotool key Escape");
  EXPECT_EQ(saver.wait(), 1);
  EXPECT_TRUE(std::filesystem::exists(dir / "config/wavenel/settings.reg"));
}

// The exact count of movements is checked on fed records; here the window
// system may add pointer events of its own, so only the grace time is.
TEST_F(SaverRunTest, MouseMovementEndsTheRunOnlyAfterTheGraceTime) {
  Process saver({WAVENEL_BINARY, "/s"});
  ASSERT_TRUE(waitForWindow());
  for (int i = 0; i < 3; ++i) run("xdotool mousemove " + std::to_string(50 + 10 * i) + " 50");
  EXPECT_EQ(saver.wait(std::chrono::milliseconds(300)), -1);
  std::this_thread::sleep_for(std::chrono::milliseconds(3300));
  for (int i = 0; i < 8; ++i) run("xdotool mousemove " + std::to_string(100 + 10 * i) + " 100");
  EXPECT_EQ(saver.wait(), 1);
}

TEST_F(SaverRunTest, SigtermEndsTheRunCleanlyAndSavesTheSettings) {
  Process saver({WAVENEL_BINARY, "/s"});
  ASSERT_TRUE(waitForWindow());
  kill(saver.pid(), SIGTERM);
  EXPECT_EQ(saver.wait(), 1);
  EXPECT_TRUE(std::filesystem::exists(dir / "config/wavenel/settings.reg"));
}

TEST_F(SaverRunTest, ConfigurationAndPasswordRunsEndWithoutAWindow) {
  for (const char* sw : {"/a", "/p"}) {
    // Without a window number these run the saver; with one they do their job and end.
    Process p({WAVENEL_BINARY, sw, "4242"});
    EXPECT_EQ(p.wait(), 0) << sw;
  }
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
    const std::string stdoutText = readText(out), stderrText = readText(err);
    EXPECT_NE(stdoutText.find(c.out), std::string::npos) << c.args << "\n" << stdoutText;
    EXPECT_EQ(std::count(stderrText.begin(), stderrText.end(), '\n'), c.errLines) << c.args << "\n" << stderrText;
    EXPECT_FALSE(std::filesystem::exists(dir / "x.png")) << c.args;
    EXPECT_FALSE(std::filesystem::exists(dir / "config/wavenel/settings.reg")) << c.args;
  }
  // An unknown option is followed by the usage, on standard error.
  int status = run(std::string(WAVENEL_BINARY) + " --frobnicate >/dev/null 2>" + (dir / "err").string());
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(readText(dir / "err").find("Usage: wavenel"), std::string::npos);
}

}  // namespace
}  // namespace wavenel::test
