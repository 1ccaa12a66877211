#pragma once
// For a look at a probe's window on the X display: with
// WAVENEL_PROBE_HOLD_MS set, the window is drawn again and again until a
// line (or the end) comes on standard input, and that many milliseconds
// at most (tests/windows/window_on_display.py captures it meanwhile and
// says when it has seen it).

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

namespace wavenel::test {

template <class Frame>
void holdForCapture(Frame frame) {
  const char* hold = std::getenv("WAVENEL_PROBE_HOLD_MS");
  if (!hold) return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(hold));
  // The reader may still wait for its line when the hold runs out: it
  // keeps the flag alive itself, and goes with the process.
  auto told = std::make_shared<std::atomic<bool>>(false);
  std::thread([told] {
    std::string line;
    std::getline(std::cin, line);
    *told = true;
  }).detach();
  while (!*told && std::chrono::steady_clock::now() < until) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace wavenel::test
