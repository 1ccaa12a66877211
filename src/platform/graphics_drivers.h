#pragma once
// What the machine can render with, as the display layer enumerates it:
// display drivers are the video displays (the first is the primary
// display driver), devices are the probed GL renderers, modes are the
// displays' modes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/render_types.h"
#include "platform/video.h"

namespace wavenel {

struct DisplayModeInfo {
  std::uint32_t width = 0, height = 0;  // pixels
  std::uint32_t bitsPerPixel = 0;       // bits stored per pixel (X8R8G8B8 is 32)
  std::uint32_t refreshRate = 0;        // hertz
  friend bool operator==(const DisplayModeInfo&, const DisplayModeInfo&) = default;
};

struct GraphicsDeviceInfo {
  Guid guid;
  std::string name;
  DeviceDescription hardware;  // flags 0 for a software device
  DeviceDescription emulation;
  RendererKind renderer = RendererKind::Default;
};

struct GraphicsDriverInfo {
  std::optional<Guid> guid;  // none for the primary display driver
  std::string description, name;
  DriverCaps hardwareCaps, emulationCaps;
  std::uintptr_t monitor = 0;
  int displayIndex = 0;
  std::vector<GraphicsDeviceInfo> devices;
  std::vector<DisplayModeInfo> modes;  // in the video system's order
  DisplayModeInfo desktop;
};

// Every display driver with its devices and modes. Devices: the default GL
// driver when it is a hardware renderer, then the RGB and the reference
// software rasterizers, on every display (the display layer keeps software
// devices of the primary display driver only).
std::vector<GraphicsDriverInfo> enumerateGraphicsDrivers();
// The device of that id among the probed renderers, or none.
std::optional<GraphicsDeviceInfo> findGraphicsDevice(const Guid& device);
// The desktop mode of the display of a driver (null = primary).
DisplayModeInfo desktopDisplayMode(const Guid* driver);
// The video system's display index of a driver id; -1 when there is none.
int displayIndexOf(const Guid* driver);
// A display's modes as the mode list offers them: each width x height x
// depth once, where it first comes, at the highest refresh rate listed for
// it (the rate a mode change that names none gets).
std::vector<DisplayModeInfo> distinctModes(const std::vector<DisplayModeInfo>& modes);
// Bits per pixel of a video system's pixel format as stored in memory.
std::uint32_t modeBitsOfSdlFormat(std::uint32_t sdlFormat);

}  // namespace wavenel
