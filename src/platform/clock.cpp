#include "platform/clock.h"

#include <chrono>

namespace wavenel {

std::uint32_t SystemClock::now() const {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  return static_cast<std::uint32_t>(ms);
}

const TickClock& systemClock() {
  static const SystemClock clock;
  return clock;
}

}  // namespace wavenel
