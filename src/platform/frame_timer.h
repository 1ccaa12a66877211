#pragma once
// The event pump's frame timer: a thread that, once a period, sends one
// tick and then waits until the window's thread has handled it, so that
// ticks never pile up behind a slow frame. How a period is waited for is
// the platform's.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace wavenel {

class FrameTimer {
 public:
  // The platform's clock for the timer: a wait for the next period.
  class Period {
   public:
    virtual ~Period() = default;
    // Blocks until the next period is due, or until interrupt was called
    // (also before the wait began).
    virtual void wait() = 0;
    // Ends the wait, from another thread.
    virtual void interrupt() = 0;
  };

  FrameTimer() = default;
  ~FrameTimer() { stop(); }
  FrameTimer(const FrameTimer&) = delete;
  FrameTimer& operator=(const FrameTimer&) = delete;

  // Runs the timer's thread on period; sendTick queues a tick for the
  // window's thread. A running timer is stopped first.
  void start(std::unique_ptr<Period> period, std::function<void()> sendTick);
  // Stops the thread and waits for it to end.
  void stop();

  // On the window's thread: a tick was taken from the queue.
  void tickTaken() { tickTaken_ = true; }
  // On the window's thread, when it asks for its next message: the tick it
  // took has been handled, and the next may be sent.
  void acknowledge();

 private:
  void run();

  std::unique_ptr<Period> period_;
  std::function<void()> sendTick_;
  std::mutex mutex_;
  std::condition_variable handled_;
  bool stopping_ = false;
  bool tickInFlight_ = false;  // sent and not yet handled
  bool tickTaken_ = false;     // taken by the window's thread, being handled
  std::thread thread_;
};

}  // namespace wavenel
