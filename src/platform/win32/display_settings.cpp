#include "platform/win32/display_settings.h"

#include <algorithm>

namespace wavenel::win32 {
namespace {

BOOL CALLBACK addMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  auto& displays = *reinterpret_cast<std::vector<DesktopDisplay>*>(list);
  for (DesktopDisplay& display : displays) {
    if (display.device == info.szDevice) {
      display.monitor = monitor;
      display.area = info.rcMonitor;
    }
  }
  return TRUE;
}

bool sameMode(const DisplayModeInfo& a, const DisplayModeInfo& b) {
  return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel;
}

}  // namespace

std::vector<DesktopDisplay> desktopDisplays() {
  std::vector<DesktopDisplay> displays;
  DISPLAY_DEVICEW device{};
  device.cb = sizeof(device);
  for (DWORD i = 0; EnumDisplayDevicesW(nullptr, i, &device, 0); ++i, device.cb = sizeof(device)) {
    if (!(device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) || (device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER))
      continue;
    DesktopDisplay display{device.DeviceName, device.DeviceString};
    if (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) displays.insert(displays.begin(), std::move(display));
    else displays.push_back(std::move(display));
  }
  EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&displays));
  return displays;
}

std::optional<DesktopDisplay> desktopDisplay(int index) {
  std::vector<DesktopDisplay> displays = desktopDisplays();
  if (index < 0 || std::size_t(index) >= displays.size()) return std::nullopt;
  return std::move(displays[std::size_t(index)]);
}

DisplayModeInfo modeOf(const DEVMODEW& mode) {
  // 0 and 1 hertz stand for the hardware's default rate.
  const DWORD refresh = mode.dmDisplayFrequency > 1 ? mode.dmDisplayFrequency : 0;
  return DisplayModeInfo{mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel, refresh};
}

// An empty name would be taken as the display of the calling thread.
std::vector<DisplayModeInfo> modesOf(const std::wstring& device) {
  std::vector<DisplayModeInfo> modes;
  if (device.empty()) return modes;
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  for (DWORD i = 0; EnumDisplaySettingsW(device.c_str(), i, &mode); ++i) {
    const DisplayModeInfo info = modeOf(mode);
    // The same mode comes again for each orientation and scaling.
    if (info.width > 0 && info.height > 0 && info.bitsPerPixel > 0 &&
        std::find(modes.begin(), modes.end(), info) == modes.end())
      modes.push_back(info);
    mode = DEVMODEW{};
    mode.dmSize = sizeof(mode);
  }
  return modes;
}

std::optional<DEVMODEW> settingsOf(const std::wstring& device, DWORD which) {
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  if (device.empty() || !EnumDisplaySettingsW(device.c_str(), which, &mode) || mode.dmPelsWidth == 0) return std::nullopt;
  return mode;
}

std::optional<DEVMODEW> findMode(const std::wstring& device, const DisplayModeInfo& wanted) {
  std::optional<DEVMODEW> found;
  if (device.empty()) return found;
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  for (DWORD i = 0; EnumDisplaySettingsW(device.c_str(), i, &mode); ++i) {
    const DisplayModeInfo info = modeOf(mode);
    if (sameMode(info, wanted)) {
      if (!wanted.refreshRate || info.refreshRate == wanted.refreshRate) return mode;
      if (!found) found = mode;
    }
    mode = DEVMODEW{};
    mode.dmSize = sizeof(mode);
  }
  return found;
}

}  // namespace wavenel::win32
