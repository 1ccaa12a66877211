#include "platform/graphics_drivers.h"

#include <SDL.h>

#include <algorithm>

#include "platform/graphics_devices.h"
#include "platform/sdl/sdl_modes.h"

namespace wavenel {
namespace {

DisplayModeInfo desktopOf(int display);

// A display without a list of modes (SDL's offscreen driver) offers its
// desktop mode.
std::vector<DisplayModeInfo> modesOrDesktop(int display) {
  std::vector<DisplayModeInfo> modes = listedModes(sdlModes(display));
  if (modes.empty()) {
    const DisplayModeInfo desktop = desktopOf(display);
    if (desktop.width > 0) modes.push_back(desktop);
  }
  return modes;
}

DisplayModeInfo desktopOf(int display) {
  SDL_DisplayMode mode{};
  if (display < 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0) return {};
  return modeOfSdl(mode);
}

}  // namespace

std::vector<SDL_DisplayMode> sdlModes(int display) {
  std::vector<SDL_DisplayMode> modes;
  const int count = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(display, i, &mode) == 0) modes.push_back(mode);
  }
  return modes;
}

DisplayModeInfo modeOfSdl(const SDL_DisplayMode& mode) {
  return DisplayModeInfo{std::uint32_t(std::max(mode.w, 0)), std::uint32_t(std::max(mode.h, 0)),
                         modeBitsOfSdlFormat(mode.format), std::uint32_t(std::max(mode.refresh_rate, 0))};
}

std::vector<DisplayModeInfo> listedModes(const std::vector<SDL_DisplayMode>& modes) {
  std::vector<DisplayModeInfo> infos;
  for (const SDL_DisplayMode& mode : modes)
    if (mode.w > 0 && mode.h > 0 && mode.format != SDL_PIXELFORMAT_UNKNOWN) infos.push_back(modeOfSdl(mode));
  return distinctModes(infos);
}

std::optional<SDL_DisplayMode> bestSdlMode(const std::vector<SDL_DisplayMode>& modes, const DisplayModeInfo& wanted) {
  std::optional<SDL_DisplayMode> best;
  for (const SDL_DisplayMode& mode : modes) {
    const DisplayModeInfo m = modeOfSdl(mode);
    if (m.width != wanted.width || m.height != wanted.height || m.bitsPerPixel != wanted.bitsPerPixel) continue;
    if (wanted.refreshRate && m.refreshRate == wanted.refreshRate) return mode;
    if (!best || m.refreshRate > std::uint32_t(std::max(best->refresh_rate, 0))) best = mode;
  }
  return best;
}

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
