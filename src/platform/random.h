#pragma once
// Random numbers as the scene and the cloth use them: a rand()-like
// generator of 0 to 32767, with r01 = rand()/32767 and r11 = 1 - 2*r01.

#include <cstdint>

namespace wavenel {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual int next() = 0;  // 0 to 32767
  double r01() { return next() / 32767.0; }
  double r11() { return 1.0 - 2.0 * r01(); }
};

// The classic runtime generator (linear congruential, 15-bit output), so
// that a given seed plays the same sequence on every platform.
class RuntimeRandom final : public RandomSource {
 public:
  explicit RuntimeRandom(std::uint32_t seed = 1) : state_(seed) {}
  void seed(std::uint32_t s) { state_ = s; }
  int next() override {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  std::uint32_t state_;
};

// The process's generator; the scene seeds it with the time in seconds.
RuntimeRandom& runtimeRandom();

}  // namespace wavenel
