#include "platform/graphics_devices.h"

#include <algorithm>

namespace wavenel {
namespace {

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

}  // namespace

std::vector<DisplayModeInfo> distinctModes(const std::vector<DisplayModeInfo>& modes) {
  std::vector<DisplayModeInfo> distinct;
  for (const DisplayModeInfo& mode : modes) {
    auto same = std::find_if(distinct.begin(), distinct.end(), [&](const DisplayModeInfo& m) {
      return m.width == mode.width && m.height == mode.height && m.bitsPerPixel == mode.bitsPerPixel;
    });
    if (same == distinct.end()) distinct.push_back(mode);
    else same->refreshRate = std::max(same->refreshRate, mode.refreshRate);
  }
  return distinct;
}

Guid displayDriverGuid(int display) {
  Guid g{{0x57, 0x4e, 0x44, 0x52, 0x56}};
  g.bytes[15] = std::uint8_t(display);
  return g;
}

GraphicsDeviceInfo makeGraphicsDevice(const RendererInfo& info) {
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

bool rendererListed(const RendererInfo& info) {
  return info.available && (info.kind != RendererKind::Default || info.hardware);
}

GraphicsDriverInfo makeGraphicsDriver(int display, const std::vector<RendererInfo>& renderers) {
  GraphicsDriverInfo driver;
  if (display > 0) driver.guid = displayDriverGuid(display);
  // GL renders into windows on every display.
  driver.hardwareCaps.caps2 = DDCAPS2_CANRENDERWINDOWED;
  driver.emulationCaps.caps2 = DDCAPS2_CANRENDERWINDOWED;
  driver.displayIndex = display;
  for (const RendererInfo& info : renderers) {
    if (rendererListed(info)) driver.devices.push_back(makeGraphicsDevice(info));
  }
  return driver;
}

std::optional<GraphicsDeviceInfo> findListedDevice(const std::vector<RendererInfo>& renderers, const Guid& device) {
  for (const RendererInfo& info : renderers) {
    if (!rendererListed(info)) continue;
    GraphicsDeviceInfo d = makeGraphicsDevice(info);
    if (d.guid == device) return d;
  }
  return std::nullopt;
}

int displayOfDriver(const Guid* driver, int displays) {
  if (!driver) return 0;
  for (int i = 1; i < displays; ++i) {
    if (displayDriverGuid(i) == *driver) return i;
  }
  return -1;
}

bool isSoftwareRendererName(const std::string& renderer) {
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR", "GDI Generic"}) {
    if (renderer.find(name) != std::string::npos) return true;
  }
  return false;
}

}  // namespace wavenel
