// The end requested from outside on Windows: a console's Ctrl+Break.
#include "platform/termination_request.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace wavenel {
namespace {

// The handler runs on a thread of the system's: wait for it a little.
bool becomesRequested(const TerminationWatch& watch) {
  for (int i = 0; i < 400 && !watch.requested(); ++i) Sleep(5);
  return watch.requested();
}

class TerminationWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!GetConsoleWindow() && !AttachConsole(ATTACH_PARENT_PROCESS) && !AllocConsole())
      GTEST_SKIP() << "No console to send control events in.";
  }
};

TEST_F(TerminationWatchTest, ABreakIsHeldWhileWatchedAndHandedOutward) {
  TerminationWatch outer;
  EXPECT_EQ(outer.readFd(), -1);
  {
    TerminationWatch inner;
    EXPECT_FALSE(inner.requested());
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0));
    EXPECT_TRUE(becomesRequested(inner));
  }
  // The process was not ended by the default handler, and the outer
  // loop hears of it, as does a watch begun after.
  EXPECT_TRUE(outer.requested());
  TerminationWatch later;
  EXPECT_TRUE(later.requested());
}

TEST_F(TerminationWatchTest, TheRequestEndsWithTheOutermostWatch) {
  {
    TerminationWatch watch;
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0));
    EXPECT_TRUE(becomesRequested(watch));
  }
  TerminationWatch fresh;
  EXPECT_FALSE(fresh.requested());
}

}  // namespace
}  // namespace wavenel
