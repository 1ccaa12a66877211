#include "platform/foreground_window.h"

#include <windows.h>

namespace wavenel {

std::uint64_t foregroundWindow() { return reinterpret_cast<std::uintptr_t>(GetForegroundWindow()); }

}  // namespace wavenel
