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
std::vector<DEVMODEW> settingsList(const std::wstring& device) {
  std::vector<DEVMODEW> records;
  if (device.empty()) return records;
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  for (DWORD i = 0; EnumDisplaySettingsW(device.c_str(), i, &mode); ++i) {
    records.push_back(mode);
    mode = DEVMODEW{};
    mode.dmSize = sizeof(mode);
  }
  return records;
}

std::vector<DisplayModeInfo> modesOf(const std::vector<DEVMODEW>& records) {
  std::vector<DisplayModeInfo> modes;
  for (const DEVMODEW& record : records) {
    const DisplayModeInfo info = modeOf(record);
    if (info.width > 0 && info.height > 0 && info.bitsPerPixel > 0) modes.push_back(info);
  }
  return distinctModes(modes);
}

std::vector<DisplayModeInfo> modesOf(const std::wstring& device) { return modesOf(settingsList(device)); }

std::optional<DEVMODEW> settingsOf(const std::wstring& device, DWORD which) {
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  if (device.empty() || !EnumDisplaySettingsW(device.c_str(), which, &mode) || mode.dmPelsWidth == 0) return std::nullopt;
  return mode;
}

std::optional<DEVMODEW> findMode(const std::vector<DEVMODEW>& records, const DisplayModeInfo& wanted) {
  std::optional<DEVMODEW> best;
  for (const DEVMODEW& record : records) {
    const DisplayModeInfo info = modeOf(record);
    if (!sameMode(info, wanted)) continue;
    if (wanted.refreshRate && info.refreshRate == wanted.refreshRate) return record;
    if (!best || info.refreshRate > modeOf(*best).refreshRate) best = record;
  }
  return best;
}

std::optional<DEVMODEW> findMode(const std::wstring& device, const DisplayModeInfo& wanted) {
  return findMode(settingsList(device), wanted);
}

}  // namespace wavenel::win32
