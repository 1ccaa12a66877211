// The frame timer's handshake: a tick is sent and the next waits until it
// was handled, so ticks never pile up behind a slow frame.
#include <windows.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/event_pump.h"
#include "support/wait_until.h"

namespace wavenel {
namespace {

int timerMessagesWaiting(EventPump& pump) {
  int ticks = 0;
  WindowMessage m;
  bool quit = false;
  int code = 0;
  while (pump.next(m, false, quit, code)) ticks += m.kind == MessageKind::Timer;
  return ticks;
}

bool nextTick(EventPump& pump, WindowMessage& m) {
  bool quit = false;
  int code = 0;
  const auto end = std::chrono::steady_clock::now() + test::kPatience;
  while (std::chrono::steady_clock::now() < end)
    if (pump.next(m, true, quit, code) && m.kind == MessageKind::Timer) return true;
  return false;
}

TEST(FrameTimer, SendsTimerTenAndWaitsUntilItWasHandled) {
  EventPump pump;
  pump.setFrameTimer(5);
  WindowMessage m;
  ASSERT_TRUE(nextTick(pump, m));
  EXPECT_EQ(m.param, kFrameTimerId);
  // A frame of twenty periods: not handled yet, so nothing more is sent.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  pump.setFrameTimer(0);
  EXPECT_EQ(timerMessagesWaiting(pump), 0);
}

TEST(FrameTimer, TicksGoOnOnceEachIsHandled) {
  EventPump pump;
  pump.setFrameTimer(5);
  WindowMessage m;
  for (int tick = 0; tick < 5; ++tick) {
    ASSERT_TRUE(nextTick(pump, m)) << "tick " << tick;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a frame longer than the period
  }
  pump.setFrameTimer(0);
  // What came during the last frame waits as one tick at most.
  EXPECT_LE(timerMessagesWaiting(pump), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(timerMessagesWaiting(pump), 0) << "ticks after the timer was stopped";
}

TEST(FrameTimer, StartsAgainWithAnotherPeriod) {
  EventPump pump;
  WindowMessage m;
  pump.setFrameTimer(5);
  ASSERT_TRUE(nextTick(pump, m));
  pump.setFrameTimer(16);
  ASSERT_TRUE(nextTick(pump, m));
  ASSERT_TRUE(nextTick(pump, m));
  pump.setFrameTimer(0);
}

}  // namespace
}  // namespace wavenel
