// Software rasterizer threads: a few however many cores there are, and the
// user's own count when set. Each case runs in a process of its own, since
// the GL library is loaded once per process.

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/render_window.h"

namespace wavenel::test {
namespace {

int rasterizerThreads() {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("llvmpipe-", 0) == 0) ++count;
  }
  return count;
}

// Exits with the number of rasterizer threads once a window holds the GL
// library; 100 when there is none to count (no display, another driver).
[[noreturn]] void exitWithThreadCount() {
  RenderWindow window("threads", 0, 0, 64, 64);
  const int count = rasterizerThreads();
  std::_Exit(window.valid() && count > 0 ? count : 100);
}

int cores() {
  cpu_set_t set;
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

class RasterThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  }
};

TEST_F(RasterThreadsTest, AtMostFourRasterizerThreadsAndNoMoreThanTheCores) {
  unsetenv("LP_NUM_THREADS");
  EXPECT_EXIT(exitWithThreadCount(), ::testing::ExitedWithCode(std::clamp(cores(), 1, 4)), "");
}

TEST_F(RasterThreadsTest, TheUsersOwnCountStands) {
  setenv("LP_NUM_THREADS", "3", 1);
  EXPECT_EXIT(exitWithThreadCount(), ::testing::ExitedWithCode(3), "");
  unsetenv("LP_NUM_THREADS");
}

}  // namespace
}  // namespace wavenel::test
