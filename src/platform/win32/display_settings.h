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
// The display's settings records in the system's order.
std::vector<DEVMODEW> settingsList(const std::wstring& device);
// The modes of such records in their order: each size and depth once, at
// its highest refresh rate (the system lists each mode again per rate,
// orientation and scaling).
std::vector<DisplayModeInfo> modesOf(const std::vector<DEVMODEW>& records);
std::vector<DisplayModeInfo> modesOf(const std::wstring& device);
// ENUM_CURRENT_SETTINGS or ENUM_REGISTRY_SETTINGS; nothing when unreadable.
std::optional<DEVMODEW> settingsOf(const std::wstring& device, DWORD which);
// The record of that size and depth: the one of the refresh rate given,
// if listed, else the one of the highest rate.
std::optional<DEVMODEW> findMode(const std::vector<DEVMODEW>& records, const DisplayModeInfo& wanted);
std::optional<DEVMODEW> findMode(const std::wstring& device, const DisplayModeInfo& wanted);

}  // namespace wavenel::win32
