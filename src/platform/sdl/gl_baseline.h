#pragma once
// A bare SDL and GL loop on a window: clear and swap, nothing else. The
// render device's benchmark measures its frames against it.

#include <memory>

namespace wavenel {

class RenderWindow;

class GlBaseline {
 public:
  explicit GlBaseline(RenderWindow& window);
  ~GlBaseline();
  GlBaseline(const GlBaseline&) = delete;
  GlBaseline& operator=(const GlBaseline&) = delete;

  bool valid() const;
  // Clears the window's framebuffer and swaps it to the screen.
  void clearAndSwap();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace wavenel
