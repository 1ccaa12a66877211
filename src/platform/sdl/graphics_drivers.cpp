#include "platform/graphics_drivers.h"

#include <SDL.h>

#include "platform/graphics_devices.h"

namespace wavenel {
namespace {

std::vector<DisplayModeInfo> displayModes(int display) {
  std::vector<DisplayModeInfo> modes;
  const int count = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(display, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0 ||
        mode.format == SDL_PIXELFORMAT_UNKNOWN)
      continue;
    modes.push_back(DisplayModeInfo{std::uint32_t(mode.w), std::uint32_t(mode.h), modeBitsOfSdlFormat(mode.format),
                                    std::uint32_t(mode.refresh_rate)});
  }
  return modes;
}

DisplayModeInfo desktopOf(int display);

// A display without a list of modes (SDL's offscreen driver) offers its
// desktop mode.
std::vector<DisplayModeInfo> modesOrDesktop(int display) {
  std::vector<DisplayModeInfo> modes = displayModes(display);
  if (modes.empty()) {
    const DisplayModeInfo desktop = desktopOf(display);
    if (desktop.width > 0) modes.push_back(desktop);
  }
  return modes;
}

DisplayModeInfo desktopOf(int display) {
  SDL_DisplayMode mode{};
  if (display < 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0) return {};
  return DisplayModeInfo{std::uint32_t(mode.w), std::uint32_t(mode.h), modeBitsOfSdlFormat(mode.format),
                         std::uint32_t(mode.refresh_rate)};
}

}  // namespace

std::uint32_t modeBitsOfSdlFormat(std::uint32_t format) {
  const std::uint32_t bytes = SDL_BYTESPERPIXEL(format);
  return bytes ? bytes * 8 : SDL_BITSPERPIXEL(format);
}

std::vector<GraphicsDriverInfo> enumerateGraphicsDrivers() {
  std::vector<GraphicsDriverInfo> drivers;
  if (!initVideo()) return drivers;
  const std::vector<RendererInfo>& renderers = probeRenderers();
  const int displays = SDL_GetNumVideoDisplays();
  for (int i = 0; i < displays; ++i) {
    GraphicsDriverInfo driver = makeGraphicsDriver(i, renderers);
    const char* name = SDL_GetDisplayName(i);
    driver.description = name ? name : "Display";
    driver.name = i == 0 ? "display" : "display" + std::to_string(i + 1);
    driver.monitor = std::uintptr_t(i + 1);
    driver.modes = modesOrDesktop(i);
    driver.desktop = desktopOf(i);
    drivers.push_back(std::move(driver));
  }
  return drivers;
}

std::optional<GraphicsDeviceInfo> findGraphicsDevice(const Guid& device) {
  return findListedDevice(probeRenderers(), device);
}

int displayIndexOf(const Guid* driver) { return initVideo() ? displayOfDriver(driver, SDL_GetNumVideoDisplays()) : -1; }

DisplayModeInfo desktopDisplayMode(const Guid* driver) { return desktopOf(displayIndexOf(driver)); }

}  // namespace wavenel
