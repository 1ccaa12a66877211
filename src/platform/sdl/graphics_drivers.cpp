#include "platform/graphics_drivers.h"

#include <SDL.h>

#include <algorithm>

namespace wavenel {
namespace {

Guid driverGuid(int display) {
  Guid g{{0x57, 0x4e, 0x44, 0x52, 0x56}};
  g.bytes[15] = std::uint8_t(display);
  return g;
}

DeviceDescription describe(const RendererInfo& info) {
  DeviceDescription d;
  d.flags = 0x7FF;
  d.colorModel = D3DCOLOR_RGB;
  d.renderBitDepth = DDBD_16 | DDBD_24 | DDBD_32;
  d.zBufferBitDepth = DDBD_16 | DDBD_24 | DDBD_32;
  d.textureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 | D3DTEXOPCAPS_MODULATE |
                    D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X | D3DTEXOPCAPS_ADD;
  // The shader blends two stages.
  const auto stages = std::uint16_t(std::clamp(info.maxTextureUnits, 0, 2));
  d.maxTextureBlendStages = stages;
  d.maxSimultaneousTextures = stages;
  d.maxTextureWidth = d.maxTextureHeight = std::uint32_t(info.maxTextureSize);
  return d;
}

GraphicsDeviceInfo makeDevice(const RendererInfo& info) {
  GraphicsDeviceInfo device;
  device.renderer = info.kind;
  switch (info.kind) {
    case RendererKind::Default:
      device.guid = kHardwareDeviceGuid;
      device.name = "OpenGL hardware renderer";
      device.hardware = describe(info);
      break;
    case RendererKind::Rgb:
      device.guid = kRgbDeviceGuid;
      device.name = "RGB software rasterizer";
      break;
    case RendererKind::Reference:
      device.guid = kRefDeviceGuid;
      device.name = "Reference rasterizer";
      break;
  }
  device.emulation = describe(info);
  return device;
}

// The default driver is a device of its own only when it is hardware;
// otherwise it is one of the two software rasterizers again.
bool listed(const RendererInfo& info) {
  return info.available && (info.kind != RendererKind::Default || info.hardware);
}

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
    GraphicsDriverInfo driver;
    if (i > 0) driver.guid = driverGuid(i);
    const char* name = SDL_GetDisplayName(i);
    driver.description = name ? name : "Display";
    driver.name = i == 0 ? "display" : "display" + std::to_string(i + 1);
    // GL renders into windows on every display.
    driver.hardwareCaps.caps2 = DDCAPS2_CANRENDERWINDOWED;
    driver.emulationCaps.caps2 = DDCAPS2_CANRENDERWINDOWED;
    driver.monitor = std::uintptr_t(i + 1);
    driver.displayIndex = i;
    for (const RendererInfo& info : renderers) {
      if (listed(info)) driver.devices.push_back(makeDevice(info));
    }
    driver.modes = modesOrDesktop(i);
    driver.desktop = desktopOf(i);
    drivers.push_back(std::move(driver));
  }
  return drivers;
}

std::optional<GraphicsDeviceInfo> findGraphicsDevice(const Guid& device) {
  for (const RendererInfo& info : probeRenderers()) {
    if (!listed(info)) continue;
    GraphicsDeviceInfo d = makeDevice(info);
    if (d.guid == device) return d;
  }
  return std::nullopt;
}

int displayIndexOf(const Guid* driver) {
  if (!initVideo()) return -1;
  if (!driver) return 0;
  for (int i = 1; i < SDL_GetNumVideoDisplays(); ++i) {
    if (driverGuid(i) == *driver) return i;
  }
  return -1;
}

DisplayModeInfo desktopDisplayMode(const Guid* driver) { return desktopOf(displayIndexOf(driver)); }

}  // namespace wavenel
