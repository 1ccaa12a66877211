// The single-instance lock between two runs on Windows: a named mutex
// that a second process finds taken, and a named event by which it asks
// the first to show itself.
#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "windows/support/self_child.h"

namespace wavenel::test {
namespace {

TEST(WindowsInstanceLockTest, ALaterRunFindsTheLockTakenAndAsksTheHolderToShow) {
  if (inChild()) {
    // The later run, in the folder the first one named.
    InstanceLock later("Wavenel", childValue());
    EXPECT_FALSE(later.held());
    EXPECT_TRUE(later.heldElsewhere());
    EXPECT_EQ(later.problem(), "");
    EXPECT_TRUE(later.requestShow());
    InstanceLock elsewhere("Wavenel", std::filesystem::path(childValue()) / "other");
    EXPECT_TRUE(elsewhere.held());  // another folder, another lock
    return;
  }
  TempDir dir;
  std::atomic<int> shows{0};
  {
    InstanceLock first("Wavenel", dir.path());
    ASSERT_TRUE(first.held());
    first.listen([&] { ++shows; });
    runInChild(0, dir.path().wstring());
    test::waitUntil([&] { return shows > 0; }, test::kPatience, std::chrono::milliseconds(5));
    EXPECT_EQ(shows, 1);
  }
  // Given up with the object: the next run holds it.
  InstanceLock next("Wavenel", dir.path());
  EXPECT_TRUE(next.held());
}

// A run that ended without giving the lock up (killed) leaves it free.
TEST(WindowsInstanceLockTest, AnEndedHoldersLockIsFreeAgain) {
  if (inChild()) {
    InstanceLock lock("Wavenel", childValue());
    if (!lock.held()) std::exit(3);
    TerminateProcess(GetCurrentProcess(), 0);  // no destructor runs
  }
  TempDir dir;
  runInChild(0, dir.path().wstring());
  InstanceLock after("Wavenel", dir.path());
  EXPECT_TRUE(after.held());
  EXPECT_FALSE(after.heldElsewhere());
}

}  // namespace
}  // namespace wavenel::test
