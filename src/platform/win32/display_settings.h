#pragma once
// Internal to the Win32 layer: the displays attached to the desktop and
// their modes, as the display settings calls give them.

#include <optional>
#include <string>
#include <vector>

// The program's status names first: <windows.h> has macros of the same names.
#include "platform/graphics_drivers.h"

#include <windows.h>

namespace wavenel::win32 {

struct DesktopDisplay {
  std::wstring device;   // "\\.\DISPLAY1"
  std::wstring adapter;  // the adapter's description
  HMONITOR monitor = nullptr;
  RECT area{};  // on the virtual screen
};

// The displays attached to the desktop, the primary one first.
std::vector<DesktopDisplay> desktopDisplays();
std::optional<DesktopDisplay> desktopDisplay(int index);

DisplayModeInfo modeOf(const DEVMODEW& mode);
// The display's modes in the system's order, each size, depth and refresh
// rate once.
std::vector<DisplayModeInfo> modesOf(const std::wstring& device);
// ENUM_CURRENT_SETTINGS or ENUM_REGISTRY_SETTINGS; nothing when unreadable.
std::optional<DEVMODEW> settingsOf(const std::wstring& device, DWORD which);
// The display's mode of that size and depth (the refresh rate too, when
// one is given).
std::optional<DEVMODEW> findMode(const std::wstring& device, const DisplayModeInfo& wanted);

}  // namespace wavenel::win32
