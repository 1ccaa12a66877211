// The end requested from outside on Windows: a console's Ctrl+C. The
// checks run in a copy of this program in a console of its own (a test
// run under CTest has none), which the event reaches.
#include "platform/termination_request.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "support/wait_until.h"
#include "windows/support/self_child.h"

namespace wavenel {
namespace {

// The handler runs on a thread of the system's: wait for it.
bool becomesRequested(const TerminationWatch& watch) {
  return test::waitUntil([&] { return watch.requested(); }, test::kPatience, std::chrono::milliseconds(5));
}

TEST(TerminationWatchTest, ACtrlCIsHeldWhileWatchedAndHandedOutward) {
  if (!test::inChild()) return test::runInChild(CREATE_NEW_CONSOLE);
  TerminationWatch outer;
  EXPECT_EQ(outer.readFd(), -1);
  {
    TerminationWatch inner;
    EXPECT_FALSE(inner.requested());
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << "Windows error " << GetLastError();
    EXPECT_TRUE(becomesRequested(inner));
  }
  // The process was not ended by the default handler, and the outer
  // loop hears of it, as does a watch begun after.
  EXPECT_TRUE(outer.requested());
  TerminationWatch later;
  EXPECT_TRUE(later.requested());
}

TEST(TerminationWatchTest, TheRequestEndsWithTheOutermostWatch) {
  if (!test::inChild()) return test::runInChild(CREATE_NEW_CONSOLE);
  {
    TerminationWatch watch;
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << "Windows error " << GetLastError();
    EXPECT_TRUE(becomesRequested(watch));
  }
  TerminationWatch fresh;
  EXPECT_FALSE(fresh.requested());
}

}  // namespace
}  // namespace wavenel
