#include "display/display_devices.h"

#include <cstdio>

namespace wavenel {
namespace {

class PlatformDeviceSource : public DisplayDeviceSource {
 public:
  std::optional<std::vector<GraphicsDriverInfo>> drivers() override {
    if (!initVideo()) return std::nullopt;
    return enumerateGraphicsDrivers();
  }
  std::optional<DisplayModeInfo> desktopMode() override {
    if (!initVideo()) return std::nullopt;
    return desktopDisplayMode(nullptr);
  }
};

std::shared_ptr<DisplayDeviceSource>& source() {
  static std::shared_ptr<DisplayDeviceSource> current = std::make_shared<PlatformDeviceSource>();
  return current;
}

std::string cut(const std::string& text, std::size_t chars) { return text.substr(0, chars); }

bool acceptsDepth(const DeviceDescription& d, std::uint32_t bits) {
  switch (bits) {
    case 32:
      return d.renderBitDepth & DDBD_32;
    case 24:
      return d.renderBitDepth & DDBD_24;
    case 16:
      return d.renderBitDepth & DDBD_16;
    case 8:
      return false;
    default:
      return true;
  }
}

void addModes(const GraphicsDriverInfo& driver, DeviceRecord& device) {
  for (const DisplayModeInfo& mode : driver.modes) {
    if (!acceptsDepth(device.description, mode.bitsPerPixel)) continue;
    if (mode.width < 640 || mode.height < 480) continue;
    device.modes.push_back(ModeRecord{mode, modeLabel(mode, device.isHardware)});
  }
}

// The device step: one device of the current driver.
void addDevice(const GraphicsDriverInfo& info, const GraphicsDeviceInfo& d, DriverRecord& driver) {
  DisplayDevices& state = displayDevices();
  if (d.guid == kNullDeviceGuid) return;
  state.deviceSeen = true;
  const bool hardware = d.hardware.flags != 0;
  const DeviceDescription& description = hardware ? d.hardware : d.emulation;
  if (!hardware && driver.guid) return;  // software devices only on the primary display driver
  if (state.hook && state.hook(driver.hardwareCaps, description) < 0) return;
  DeviceRecord device;
  device.guid = d.guid;
  device.name = cut(d.name, kRecordTextChars);
  device.description = description;
  device.isHardware = hardware;
  const bool selects = hardware || (driver.selectedDevice < 0 && (d.emulation.colorModel & D3DCOLOR_RGB) != 0);
  addModes(info, device);
  if (driver.hardwareCaps.caps2 & DDCAPS2_CANRENDERWINDOWED) {
    for (const ModeRecord& m : device.modes) {
      if (m.mode.bitsPerPixel == info.desktop.bitsPerPixel) device.windowedCapable = device.windowed = true;
    }
  }
  if (d.guid == kRefDeviceGuid) state.referenceSeen = true;
  if (device.modes.empty()) return;
  driver.devices.push_back(std::move(device));
  // Selected only once it is kept, so a dropped device is never selected.
  if (selects) driver.selectedDevice = int(driver.devices.size()) - 1;
}

// The driver step: one display driver with its devices.
void addDriver(const GraphicsDriverInfo& info) {
  DisplayDevices& state = displayDevices();
  DriverRecord driver;
  driver.guid = info.guid;
  driver.description = cut(info.description, kRecordTextChars);
  driver.name = cut(info.name, kRecordTextChars);
  driver.hardwareCaps = info.hardwareCaps;
  driver.emulationCaps = info.emulationCaps;
  driver.monitor = info.monitor;
  for (const GraphicsDeviceInfo& d : info.devices) addDevice(info, d, driver);
  if (driver.devices.empty()) return;
  state.drivers.push_back(std::move(driver));
  if (!state.drivers.back().guid) state.selectedDriver = int(state.drivers.size()) - 1;
}

void chooseCurrentModes() {
  DisplayDevices& state = displayDevices();
  const DisplayModeInfo target{state.screen == 0 ? state.desktopMode.width : state.chosenMode.width,
                               state.screen == 0 ? state.desktopMode.height : state.chosenMode.height,
                               state.chosenMode.bitsPerPixel};
  for (DriverRecord& driver : state.drivers) {
    for (DeviceRecord& device : driver.devices) {
      for (std::size_t i = 0; i < device.modes.size(); ++i) {
        const DisplayModeInfo& m = device.modes[i].mode;
        if (device.currentMode < 0) {
          device.currentMode = int(i);
        } else if (m.width == target.width && m.height == target.height && m.bitsPerPixel == target.bitsPerPixel &&
                   m.bitsPerPixel > device.modes[std::size_t(device.currentMode)].mode.bitsPerPixel) {
          device.currentMode = int(i);
        }
      }
    }
  }
}

bool isRasterizer(const DeviceRecord& d) { return d.guid == kRgbDeviceGuid || d.guid == kRefDeviceGuid; }

Status selectByKind(std::uint32_t rules) {
  DisplayDevices& state = displayDevices();
  for (std::size_t di = 0; di < state.drivers.size(); ++di) {
    DriverRecord& driver = state.drivers[di];
    for (std::size_t i = 0; i < driver.devices.size(); ++i) {
      const DeviceRecord& d = driver.devices[i];
      const bool wanted =
          (d.guid == kRgbDeviceGuid && (rules & kRuleRgbRasterizer)) ||
          (d.guid == kRefDeviceGuid && (rules & kRuleRefRasterizer)) ||
          (!isRasterizer(d) && (((rules & kRulePrimaryDriver) && di == 0) || ((rules & kRuleOtherDriver) && di != 0)));
      if (!wanted) continue;
      state.selectedDriver = int(di);
      driver.selectedDevice = int(i);
      return S_OK;
    }
  }
  return kNoDeviceOfKind;
}

bool selectInPass(bool hardware, bool windowed) {
  DisplayDevices& state = displayDevices();
  for (std::size_t di = 0; di < state.drivers.size(); ++di) {
    DriverRecord& driver = state.drivers[di];
    if (windowed && !(driver.hardwareCaps.caps2 & DDCAPS2_CANRENDERWINDOWED)) continue;
    for (std::size_t i = 0; i < driver.devices.size(); ++i) {
      DeviceRecord& d = driver.devices[i];
      if (d.isHardware != hardware || (windowed && !d.windowedCapable)) continue;
      d.windowed = windowed;
      state.selectedDriver = int(di);
      driver.selectedDevice = int(i);
      return true;
    }
  }
  return false;
}

std::uint32_t bitsOfCode(int code) { return code == 2 ? 32 : code == 1 ? 24 : 16; }
bool usableCode(int code) { return code == 0 || code == 2; }

}  // namespace

const ModeRecord* DeviceRecord::currentModeRecord() const {
  if (currentMode < 0 || std::size_t(currentMode) >= modes.size()) return nullptr;
  return &modes[std::size_t(currentMode)];
}

void setDisplayDeviceSource(std::shared_ptr<DisplayDeviceSource> s) {
  source() = s ? std::move(s) : std::make_shared<PlatformDeviceSource>();
}

Status acceptAllDevices(const DriverCaps&, const DeviceDescription&) { return S_OK; }

DisplayDevices& displayDevices() {
  static DisplayDevices state;
  return state;
}

std::string modeLabel(const DisplayModeInfo& mode, bool hardware) {
  char text[64];
  std::snprintf(text, sizeof text, "%ld x %ld x %ld - %s", long(mode.width), long(mode.height), long(mode.bitsPerPixel),
                hardware ? "Hardware" : "Software");
  return cut(text, kModeLabelChars);
}

std::optional<DisplayModeInfo> currentDesktopMode() { return source()->desktopMode(); }

void readDesktopMode() {
  if (const std::optional<DisplayModeInfo> mode = source()->desktopMode()) {
    displayDevices().desktopMode = *mode;
    displayDevices().chosenMode = *mode;
  }
}

Status enumerateDisplayDevices(ConfirmationHook hook, int screen) {
  DisplayDevices& state = displayDevices();
  state.screen = screen;
  freeDisplayDevices();
  state.hook = std::move(hook);
  state.referenceSeen = false;
  const std::optional<std::vector<GraphicsDriverInfo>> drivers = source()->drivers();
  if (!drivers) return kNoDisplayLibrary;
  for (const GraphicsDriverInfo& info : *drivers) addDriver(info);
  chooseCurrentModes();
  return selectDevice(0);
}

Status selectDevice(std::uint32_t rules) {
  refreshWindowedCapability();
  if (rules & (kRuleRgbRasterizer | kRuleRefRasterizer | kRulePrimaryDriver | kRuleOtherDriver))
    return selectByKind(rules);
  struct Pass {
    bool hardware, windowed;
  };
  for (const Pass pass : {Pass{true, true}, Pass{true, false}, Pass{false, true}, Pass{false, false}}) {
    if (pass.hardware && (rules & kRuleNoHardware)) continue;
    if (pass.windowed && (rules & kRuleNoWindowed)) continue;
    if (selectInPass(pass.hardware, pass.windowed)) return S_OK;
  }
  const DisplayDevices& state = displayDevices();
  if (!state.deviceSeen) return kNoDevices;
  return state.referenceSeen ? kNoCompatibleWithRef : kNoCompatibleDevice;
}

Status getSelection(DriverRecord** driver, DeviceRecord** device) {
  DisplayDevices& state = displayDevices();
  if (driver) *driver = nullptr;
  if (device) *device = nullptr;
  if (state.selectedDriver < 0 || std::size_t(state.selectedDriver) >= state.drivers.size()) return kNoDevices;
  DriverRecord& d = state.drivers[std::size_t(state.selectedDriver)];
  if (driver) *driver = &d;
  if (device && d.selectedDevice >= 0 && std::size_t(d.selectedDevice) < d.devices.size())
    *device = &d.devices[std::size_t(d.selectedDevice)];
  return S_OK;
}

void refreshWindowedCapability() {
  const std::optional<DisplayModeInfo> desktop = source()->desktopMode();
  if (!desktop) return;
  for (DriverRecord& driver : displayDevices().drivers) {
    for (DeviceRecord& device : driver.devices) {
      device.windowedCapable = false;
      for (const ModeRecord& m : device.modes) {
        if (m.mode.bitsPerPixel == desktop->bitsPerPixel) device.windowedCapable = true;
      }
    }
  }
}

int chooseFullScreenMode(ScreenChoice& s) {
  DisplayDevices& state = displayDevices();
  DeviceRecord* device = nullptr;
  getSelection(nullptr, &device);
  int count = 0;
  for (;;) {
    const int code = s.bitMode;
    if (usableCode(code)) {
      const std::uint32_t bits = bitsOfCode(code);
      state.chosenMode = DisplayModeInfo{state.desktopMode.width, state.desktopMode.height, bits, 0};
      count = 0;
      for (std::size_t i = 0; device && i < device->modes.size(); ++i) {
        const DisplayModeInfo& m = device->modes[i].mode;
        if (m.bitsPerPixel != bits) continue;
        if (++count <= s.screen) {
          state.chosenMode = DisplayModeInfo{m.width, m.height, bits, 0};
          device->currentMode = int(i);
        }
      }
      if (count > 0) break;
    }
    if (code == 2) {
      s.bitMode = 0;  // step down from 32 to 16 bits
      continue;
    }
    state.chosenMode = state.desktopMode;
    s.bitMode = 0;
    count = 0;
    break;
  }
  if (s.screen > count) s.screen = std::uint8_t(count);
  return count;
}

void freeDisplayDevices() {
  DisplayDevices& state = displayDevices();
  state.drivers.clear();
  state.selectedDriver = -1;
}

}  // namespace wavenel
