#pragma once
// Waiting for what a test judges: a window mapped, a picture lit, a
// process ended. A test polls the condition itself until it holds or a
// deadline passes, never sleeps a fixed time and hopes: on a loaded 2-core
// machine a start that takes a second alone can take twenty.

#include <chrono>
#include <thread>

namespace wavenel::test {

// The deadline for what takes a second or two on an idle machine.
inline constexpr std::chrono::milliseconds kPatience{60000};

// Polls condition() every step until it holds or limit runs out; returns
// its last result (checked once more at the deadline).
template <class Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit = kPatience,
               std::chrono::milliseconds step = std::chrono::milliseconds(50)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(step);
  }
  return condition();
}

}  // namespace wavenel::test
