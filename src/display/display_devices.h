#pragma once
// What the machine can render with: display drivers, their 3D devices and
// the display modes each device renders into; the choice of one driver and
// device, whether it runs in a window, and the full-screen mode.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics_drivers.h"
#include "platform/render_types.h"
#include "platform/status.h"

namespace wavenel {

inline constexpr Status kNoDevices = static_cast<Status>(0x81000001u);  // none at all / no driver
inline constexpr Status kNoCompatibleDevice = static_cast<Status>(0x81000002u);
inline constexpr Status kNoCompatibleWithRef = static_cast<Status>(0x81000003u);
inline constexpr Status kNoDisplayLibrary = static_cast<Status>(0x81000004u);
inline constexpr Status kNoDeviceOfKind = static_cast<Status>(0x81000005u);

// selectDevice rule bits.
inline constexpr std::uint32_t kRuleNoHardware = 0x01, kRuleNoWindowed = 0x02, kRuleRgbRasterizer = 0x04,
                               kRuleRefRasterizer = 0x08, kRulePrimaryDriver = 0x10, kRuleOtherDriver = 0x20;

inline constexpr std::size_t kRecordTextChars = 39;  // driver and device names
inline constexpr std::size_t kModeLabelChars = 40;

struct ModeRecord {
  DisplayModeInfo mode;
  std::string label;  // "%ld x %ld x %ld - %s"
};

struct DeviceRecord {
  Guid guid;
  std::string name;
  DeviceDescription description;  // hardware one for a hardware device
  bool isHardware = false;
  bool windowedCapable = false;  // a mode of the desktop's depth and a driver that renders windowed
  bool windowed = false;         // the selection's choice
  int currentMode = -1;          // index into modes
  std::vector<ModeRecord> modes;

  const ModeRecord* currentModeRecord() const;
};

struct DriverRecord {
  std::optional<Guid> guid;  // none for the primary display driver
  std::string description, name;
  DriverCaps hardwareCaps, emulationCaps;
  std::uintptr_t monitor = 0;
  int selectedDevice = -1;  // index into devices
  std::vector<DeviceRecord> devices;

  // The id to create the driver with: null for the primary display driver.
  const Guid* guidPointer() const { return guid ? &*guid : nullptr; }
};

// Where drivers, devices and modes come from: the platform's SDL and GL
// renderers, or records fed by a test.
class DisplayDeviceSource {
 public:
  virtual ~DisplayDeviceSource() = default;
  // The drivers, or none when the display library is not available.
  virtual std::optional<std::vector<GraphicsDriverInfo>> drivers() = 0;
  // The primary display's current mode, or none.
  virtual std::optional<DisplayModeInfo> desktopMode() = 0;
};

// Replaces the source; null restores the platform's.
void setDisplayDeviceSource(std::shared_ptr<DisplayDeviceSource> source);

// Takes a driver's hardware capabilities and a device's description; a
// negative status rejects the device.
using ConfirmationHook = std::function<Status(const DriverCaps&, const DeviceDescription&)>;
Status acceptAllDevices(const DriverCaps&, const DeviceDescription&);

// The full-screen mode the settings ask for: Screen (0 the desktop's size,
// k >= 1 the k-th mode of the depth) and ScreenBitMode (0 = 16, 1 = 24,
// 2 = 32 bits per pixel).
struct ScreenChoice {
  std::uint8_t screen = 0;
  std::uint8_t bitMode = 0;
};

struct DisplayDevices {
  std::vector<DriverRecord> drivers;
  int selectedDriver = -1;
  bool deviceSeen = false;     // never cleared once set
  bool referenceSeen = false;  // a reference rasterizer was enumerated
  ConfirmationHook hook;
  int screen = 0;              // the Screen value of the last enumeration
  DisplayModeInfo chosenMode;  // the full-screen mode chosen from the settings
  DisplayModeInfo desktopMode;
};

// The process-wide records.
DisplayDevices& displayDevices();

// The primary display's mode as it is now, or none without a display.
std::optional<DisplayModeInfo> currentDesktopMode();
// Reads the desktop mode into both the desktop mode and the chosen mode.
void readDesktopMode();
Status enumerateDisplayDevices(ConfirmationHook hook, int screen);
Status selectDevice(std::uint32_t rules);
Status getSelection(DriverRecord** driver, DeviceRecord** device);
void refreshWindowedCapability();
// Number of modes of the chosen depth; may lower the choice to what there is.
int chooseFullScreenMode(ScreenChoice& choice);
void freeDisplayDevices();

// "W x H x B - Hardware|Software", at most 40 characters.
std::string modeLabel(const DisplayModeInfo& mode, bool hardware);

}  // namespace wavenel
