#pragma once
// Driver, device and mode records fed to device enumeration in place of the
// machine's own.

#include <memory>
#include <optional>
#include <vector>

#include "display/display_devices.h"
#include "settings/settings.h"

namespace wavenel::test {

inline DisplayModeInfo mode(std::uint32_t w, std::uint32_t h, std::uint32_t bits) { return {w, h, bits, 0}; }

inline DeviceDescription description(std::uint32_t depths = DDBD_16 | DDBD_24 | DDBD_32) {
  DeviceDescription d;
  d.flags = 0x7FF;
  d.colorModel = D3DCOLOR_RGB;
  d.renderBitDepth = depths;
  d.textureOpCaps = D3DTEXOPCAPS_MODULATE;
  d.maxSimultaneousTextures = 2;
  return d;
}

inline GraphicsDeviceInfo hardwareDevice(Guid guid = kHardwareDeviceGuid,
                                         std::uint32_t depths = DDBD_16 | DDBD_24 | DDBD_32) {
  GraphicsDeviceInfo d;
  d.guid = guid;
  d.name = "hardware";
  d.hardware = description(depths);
  d.emulation = description(depths);
  return d;
}

inline GraphicsDeviceInfo softwareDevice(Guid guid, std::uint32_t depths = DDBD_16 | DDBD_24 | DDBD_32) {
  GraphicsDeviceInfo d;
  d.guid = guid;
  d.name = guid == kRefDeviceGuid ? "reference" : "rgb";
  d.emulation = description(depths);
  d.renderer = guid == kRefDeviceGuid ? RendererKind::Reference : RendererKind::Rgb;
  return d;
}

inline GraphicsDriverInfo driver(bool primary, std::vector<GraphicsDeviceInfo> devices,
                                 std::vector<DisplayModeInfo> modes, DisplayModeInfo desktop) {
  GraphicsDriverInfo d;
  if (!primary) d.guid = Guid{{9, 9, 9}};
  d.description = primary ? "primary" : "secondary";
  d.name = d.description;
  d.hardwareCaps.caps2 = DDCAPS2_CANRENDERWINDOWED;
  d.devices = std::move(devices);
  d.modes = std::move(modes);
  d.desktop = desktop;
  return d;
}

class FedSource : public DisplayDeviceSource {
 public:
  std::optional<std::vector<GraphicsDriverInfo>> list;
  DisplayModeInfo desktop = mode(1280, 1024, 32);
  std::optional<std::vector<GraphicsDriverInfo>> drivers() override { return list; }
  std::optional<DisplayModeInfo> desktopMode() override { return desktop; }
};

// Installs fed records for one test and puts the machine's back afterwards.
class FedDevices {
 public:
  FedDevices() : source(std::make_shared<FedSource>()), saved_(settings()) {
    setDisplayDeviceSource(source);
    freeDisplayDevices();
  }
  ~FedDevices() {
    freeDisplayDevices();
    setDisplayDeviceSource(nullptr);
    settings() = saved_;
  }
  FedDevices(const FedDevices&) = delete;
  FedDevices& operator=(const FedDevices&) = delete;

  // Feeds the drivers with one desktop mode and enumerates.
  Status enumerate(std::vector<GraphicsDriverInfo> drivers, DisplayModeInfo desktop, int screen = 0) {
    for (GraphicsDriverInfo& d : drivers) d.desktop = desktop;
    source->list = std::move(drivers);
    source->desktop = desktop;
    readDesktopMode();
    return enumerateDisplayDevices(acceptAllDevices, screen);
  }
  DeviceRecord* selected() {
    DeviceRecord* device = nullptr;
    getSelection(nullptr, &device);
    return device;
  }

  std::shared_ptr<FedSource> source;

 private:
  SaverSettings saved_;
};

}  // namespace wavenel::test
