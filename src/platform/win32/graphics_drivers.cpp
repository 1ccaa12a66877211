#include "platform/graphics_drivers.h"

#include "platform/graphics_devices.h"
#include "platform/win32/display_settings.h"
#include "platform/win32/wide_text.h"

namespace wavenel {
namespace {

DisplayModeInfo desktopOf(const std::wstring& device) {
  std::optional<DEVMODEW> mode = win32::settingsOf(device, ENUM_REGISTRY_SETTINGS);
  if (!mode) mode = win32::settingsOf(device, ENUM_CURRENT_SETTINGS);
  return mode ? win32::modeOf(*mode) : DisplayModeInfo{};
}

}  // namespace

// Each display attached to the desktop is a driver (the primary display's
// named "display", as the primary display driver is); every one offers the
// devices of the one GL driver the system has.
std::vector<GraphicsDriverInfo> enumerateGraphicsDrivers() {
  std::vector<GraphicsDriverInfo> drivers;
  if (!initVideo()) return drivers;
  const std::vector<RendererInfo>& renderers = probeRenderers();
  const std::vector<win32::DesktopDisplay> displays = win32::desktopDisplays();
  for (std::size_t i = 0; i < displays.size(); ++i) {
    const win32::DesktopDisplay& display = displays[i];
    const int index = static_cast<int>(i);
    GraphicsDriverInfo driver = makeGraphicsDriver(index, renderers);
    driver.description = display.adapter.empty() ? "Display" : win32::narrow(display.adapter);
    driver.name = index == 0 ? "display" : win32::narrow(display.device);
    driver.monitor = reinterpret_cast<std::uintptr_t>(display.monitor);
    driver.desktop = desktopOf(display.device);
    driver.modes = win32::modesOf(display.device);
    if (driver.modes.empty() && driver.desktop.width > 0) driver.modes.push_back(driver.desktop);
    drivers.push_back(std::move(driver));
  }
  return drivers;
}

std::optional<GraphicsDeviceInfo> findGraphicsDevice(const Guid& device) {
  return findListedDevice(probeRenderers(), device);
}

int displayIndexOf(const Guid* driver) {
  if (!initVideo()) return -1;
  return displayOfDriver(driver, static_cast<int>(win32::desktopDisplays().size()));
}

DisplayModeInfo desktopDisplayMode(const Guid* driver) {
  const int index = displayIndexOf(driver);
  const std::optional<win32::DesktopDisplay> display = win32::desktopDisplay(index);
  return display ? desktopOf(display->device) : DisplayModeInfo{};
}

}  // namespace wavenel
