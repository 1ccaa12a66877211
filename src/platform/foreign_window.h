#pragma once
// A window made by another program (an X window id on Linux, a window handle
// on Windows), drawn into with plain pixels: the small preview inside a
// settings dialog. On Windows the drawing goes to a child window of ours
// that fills the other window's client area and goes with it.

#include <cstdint>
#include <memory>

#include "platform/bitmap.h"

namespace wavenel {

// Whether the system has a window of this id (on Linux, on the X display).
bool foreignWindowExists(std::uint64_t nativeId);

class ForeignWindow {
 public:
  explicit ForeignWindow(std::uint64_t nativeId);
  ~ForeignWindow();
  ForeignWindow(const ForeignWindow&) = delete;
  ForeignWindow& operator=(const ForeignWindow&) = delete;

  bool valid() const { return window_ != nullptr; }
  // Fills the window with black and puts the bitmap at its top-left corner.
  bool draw(const Bitmap* bitmap);
  // Waits up to ms for the window to go away or the process to be asked to
  // end; returns true when it should stop.
  bool waitForEnd(std::uint32_t ms);

 private:
  std::shared_ptr<void> window_;  // the system's view of it, let go with the last copy
  std::shared_ptr<void> parent_;  // the other program's window, where ours lives inside it
};

}  // namespace wavenel
