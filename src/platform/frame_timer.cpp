#include "platform/frame_timer.h"

namespace wavenel {

void FrameTimer::start(std::unique_ptr<Period> period, std::function<void()> sendTick) {
  stop();
  period_ = std::move(period);
  sendTick_ = std::move(sendTick);
  thread_ = std::thread([this] { run(); });
}

void FrameTimer::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  period_->interrupt();
  handled_.notify_all();
  thread_.join();
  stopping_ = false;
  tickInFlight_ = false;
  tickTaken_ = false;
  period_.reset();
  sendTick_ = nullptr;
}

void FrameTimer::acknowledge() {
  if (!tickTaken_) return;
  tickTaken_ = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tickInFlight_ = false;
  }
  handled_.notify_all();
}

// The tick is in flight before it is sent: its acknowledgement, which may
// come before this thread waits for it, is not lost.
void FrameTimer::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    lock.unlock();
    period_->wait();
    lock.lock();
    if (stopping_) break;
    tickInFlight_ = true;
    lock.unlock();
    sendTick_();
    lock.lock();
    handled_.wait(lock, [this] { return stopping_ || !tickInFlight_; });
  }
}

}  // namespace wavenel
