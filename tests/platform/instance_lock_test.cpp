#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/temp_dir.h"

namespace wavenel::test {
namespace {

TEST(InstanceLockTest, OnlyOneHolderAndLaterStartsAskItToShow) {
  TempDir dir;
  InstanceLock first("Wavenel", dir.path());
  ASSERT_TRUE(first.held());
  std::atomic<int> shows{0};
  first.listen([&] { ++shows; });

  InstanceLock second("Wavenel", dir.path());
  EXPECT_FALSE(second.held());
  EXPECT_TRUE(second.requestShow());
  for (int i = 0; i < 200 && shows == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(shows, 1);

  first.release();
  first.release();  // a second release does nothing
  EXPECT_FALSE(second.requestShow());
  InstanceLock third("Wavenel", dir.path());
  EXPECT_TRUE(third.held());
}

TEST(InstanceLockTest, TitlesBecomeSafeFileNames) {
  EXPECT_EQ(InstanceLock::fileName("Wavenel"), "Wavenel");
  EXPECT_EQ(InstanceLock::fileName("../../etc/x"), "_.._etc_x");
  EXPECT_EQ(InstanceLock::fileName(""), "Wavenel");
}

}  // namespace
}  // namespace wavenel::test
