#pragma once
// For the platforms' display lookups: how a probed GL renderer is listed
// as a device, and the ids of the display drivers, the same on every
// platform.

#include "platform/graphics_drivers.h"

namespace wavenel {

// The id of a display driver other than the primary one (index > 0).
Guid displayDriverGuid(int display);
// The device a renderer is listed as.
GraphicsDeviceInfo makeGraphicsDevice(const RendererInfo& info);
// The default driver is a device of its own only when it is hardware;
// otherwise it is one of the two software rasterizers again.
bool rendererListed(const RendererInfo& info);
// A display's driver as far as it is the same on every platform: its id,
// its caps, its index and the devices of the listed renderers.
GraphicsDriverInfo makeGraphicsDriver(int display, const std::vector<RendererInfo>& renderers);
// The device of that id among the listed renderers, or none.
std::optional<GraphicsDeviceInfo> findListedDevice(const std::vector<RendererInfo>& renderers, const Guid& device);
// The index of the display among displays whose driver has that id (null
// = primary); -1 when there is none.
int displayOfDriver(const Guid* driver, int displays);

}  // namespace wavenel
