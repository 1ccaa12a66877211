#pragma once
// The window the user was working in, for a dialog that belongs to it.

#include <cstdint>

namespace wavenel {

// The active window as the window manager names it (_NET_ACTIVE_WINDOW on
// the root window of $DISPLAY); 0 without a display, a window manager that
// names one, or an active window.
std::uint64_t foregroundWindow();

}  // namespace wavenel
