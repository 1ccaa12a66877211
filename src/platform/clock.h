#pragma once
// Millisecond tick clocks behind one small interface, so that timing rules
// can be driven by tests.

#include <cstdint>

namespace wavenel {

class TickClock {
 public:
  virtual ~TickClock() = default;
  // Milliseconds since an arbitrary start; wraps like a 32-bit tick count.
  virtual std::uint32_t now() const = 0;
};

// The monotonic system clock.
class SystemClock final : public TickClock {
 public:
  std::uint32_t now() const override;
};

// A clock that moves only when told to.
class ManualClock final : public TickClock {
 public:
  explicit ManualClock(std::uint32_t start = 0) : now_(start) {}
  std::uint32_t now() const override { return now_; }
  void set(std::uint32_t ms) { now_ = ms; }
  void advance(std::uint32_t ms) { now_ += ms; }

 private:
  std::uint32_t now_;
};

// The process's system clock.
const TickClock& systemClock();

}  // namespace wavenel
