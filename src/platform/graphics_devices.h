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

}  // namespace wavenel
