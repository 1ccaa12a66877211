// The program itself under the test's X display: a full-screen run starts,
// ends on Esc or SIGTERM, keeps one instance, and saves its settings.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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

}  // namespace
}  // namespace wavenel::test
