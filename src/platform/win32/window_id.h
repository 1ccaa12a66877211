#pragma once
// Window ids on Windows are the windows' handles: a handle's low 32 bits
// are all that is significant (the same window is named by them in 32-
// and 64-bit processes), so an id names the window itself.

#include <windows.h>

#include <cstdint>

namespace wavenel::win32 {

inline std::uint32_t windowIdOf(HWND window) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window));
}

// Handles are sign-extended from their 32 significant bits.
inline HWND windowOfId(std::uint32_t id) {
  return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(id)));
}

}  // namespace wavenel::win32
