#pragma once
// Internal to the Win32 layer: plain black windows over the displays a
// full-screen scene does not cover, so that no display goes on showing
// the desktop. Their input is the scene window's.

#include <vector>

#include <windows.h>

namespace wavenel::win32 {

class CoverWindows {
 public:
  CoverWindows() = default;
  CoverWindows(const CoverWindows&) = delete;
  CoverWindows& operator=(const CoverWindows&) = delete;
  ~CoverWindows() { clear(); }

  // One window over each area, owned by the scene window, taking no
  // activation; what the user does on one reaches the scene window.
  void cover(HWND scene, const std::vector<RECT>& areas);
  void clear();

 private:
  std::vector<HWND> windows_;
};

}  // namespace wavenel::win32
