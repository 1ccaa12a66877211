// Software rasterizer threads: a few however many cores there are, and the
// user's own count when set. Each case runs in a process of its own, since
// the GL library is loaded once per process.

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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
// Each thread names itself once it runs, so on a loaded machine the count
// is read until it is the one expected or a generous deadline passes.
[[noreturn]] void exitWithThreadCount(int expected) {
  RenderWindow window("threads", 0, 0, 64, 64);
  int count = rasterizerThreads();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (window.valid() && count != expected && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    count = rasterizerThreads();
  }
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
  const int expected = std::clamp(cores(), 1, 4);
  EXPECT_EXIT(exitWithThreadCount(expected), ::testing::ExitedWithCode(expected), "");
}

TEST_F(RasterThreadsTest, TheUsersOwnCountStands) {
  setenv("LP_NUM_THREADS", "3", 1);
  EXPECT_EXIT(exitWithThreadCount(3), ::testing::ExitedWithCode(3), "");
  unsetenv("LP_NUM_THREADS");
}

}  // namespace
}  // namespace wavenel::test
