#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/temp_dir.h"
#include "support/wait_until.h"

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
  EXPECT_TRUE(second.heldElsewhere());
  EXPECT_EQ(second.problem(), "");
  EXPECT_TRUE(second.requestShow());
  test::waitUntil([&] { return shows > 0; }, test::kPatience, std::chrono::milliseconds(5));
  EXPECT_EQ(shows, 1);

  first.release();
  first.release();  // a second release does nothing
  EXPECT_FALSE(second.requestShow());
  InstanceLock third("Wavenel", dir.path());
  EXPECT_TRUE(third.held());
}

// A folder that is not a private one of the user's (the fallback under
// /tmp could be made by anyone) is not trusted with the lock: the lock is
// not taken, nobody is said to hold it, and the problem names the folder.
TEST(InstanceLockTest, OnlyAPrivateFolderOfTheUsersHoldsTheLock) {
#ifdef _WIN32
  GTEST_SKIP() << "The Windows lock is a named object of the user's session, not a file in a folder.";
#endif
  TempDir dir;
  namespace fs = std::filesystem;
  fs::create_directories(dir / "private");
  fs::create_directories(dir / "shared");
  fs::permissions(dir / "shared", fs::perms::all);
  writeFile(dir / "file", std::string());
  fs::create_directory_symlink(dir / "private", dir / "link");
  for (const char* name : {"file", "shared", "link"}) {
    SCOPED_TRACE(name);
    InstanceLock lock("Wavenel", dir / name);
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(lock.heldElsewhere());
    EXPECT_NE(lock.problem().find((dir / name).string()), std::string::npos) << lock.problem();
  }
  InstanceLock lock("Wavenel", dir / "private");
  EXPECT_TRUE(lock.held());
}

TEST(InstanceLockTest, TitlesBecomeSafeFileNames) {
  EXPECT_EQ(InstanceLock::fileName("Wavenel"), "Wavenel");
  EXPECT_EQ(InstanceLock::fileName("../../etc/x"), "_.._etc_x");
  EXPECT_EQ(InstanceLock::fileName(""), "Wavenel");
}

}  // namespace
}  // namespace wavenel::test
