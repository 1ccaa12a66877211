#include "platform/termination_request.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <cstdlib>

namespace wavenel {
namespace {

int gPassedOn = 0;
void countSignal(int) { ++gPassedOn; }

bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

// A handler that was there before the watch (as SDL's is), put back after it.
class TerminationWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gPassedOn = 0;
    struct sigaction action {};
    action.sa_handler = countSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, &saved_);
  }
  void TearDown() override { sigaction(SIGTERM, &saved_, nullptr); }
  static void (*currentHandler())(int) {
    struct sigaction now {};
    sigaction(SIGTERM, nullptr, &now);
    return now.sa_handler;
  }
  struct sigaction saved_ {};
};

TEST_F(TerminationWatchTest, SignalIsHeldWhileWatchedAndPassedOnAfter) {
  {
    TerminationWatch watch;
    EXPECT_FALSE(watch.requested());
    ASSERT_GE(watch.readFd(), 0);
    EXPECT_FALSE(readable(watch.readFd()));
    raise(SIGTERM);
    EXPECT_TRUE(watch.requested());
    EXPECT_TRUE(readable(watch.readFd()));
    EXPECT_EQ(gPassedOn, 0);
  }
  EXPECT_EQ(gPassedOn, 1);
  EXPECT_EQ(currentHandler(), countSignal);
}

TEST_F(TerminationWatchTest, AWatchWithoutSignalPassesNothingOn) {
  { TerminationWatch watch; }
  EXPECT_EQ(gPassedOn, 0);
  EXPECT_EQ(currentHandler(), countSignal);
}

TEST_F(TerminationWatchTest, AnInnerWatchHandsTheRequestToTheOuterOne) {
  {
    TerminationWatch outer;
    {
      TerminationWatch inner;
      raise(SIGTERM);
      EXPECT_TRUE(inner.requested());
      EXPECT_FALSE(readable(outer.readFd()));
    }
    EXPECT_TRUE(outer.requested());
    EXPECT_TRUE(readable(outer.readFd()));
    // A watch begun after the request still hears of it.
    TerminationWatch later;
    EXPECT_TRUE(later.requested());
    EXPECT_TRUE(readable(later.readFd()));
    EXPECT_EQ(gPassedOn, 0);
  }
  EXPECT_EQ(gPassedOn, 1);
  TerminationWatch fresh;  // the request was met
  EXPECT_FALSE(fresh.requested());
}

// With nobody before it, the watched loop's own end is the clean ending:
// the signal is not raised again to end the process by its default action.
TEST(TerminationWatchDeathTest, TheDefaultActionIsNotRaisedAgain) {
  EXPECT_EXIT(
      {
        signal(SIGTERM, SIG_DFL);
        {
          TerminationWatch watch;
          raise(SIGTERM);
        }
        std::exit(7);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace wavenel
