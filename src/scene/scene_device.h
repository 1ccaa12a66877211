#pragma once
// The render objects the scene draws with, taken from the 3D environment
// each time its device resources are created and forgotten when they are
// released. The texture store and the flag textures read the same record.

#include <cstdint>

#include "platform/render_system.h"

namespace wavenel {

struct SceneDevice {
  RenderSystem* system = nullptr;      // surfaces, materials, lights
  RenderDevice* device = nullptr;
  RenderViewport* viewport = nullptr;
  RenderSurface* renderTarget = nullptr;
  std::uint32_t width = 0, height = 0;  // render target, pixels
  bool hardware = false;                // textures are managed instead of kept in system memory
  bool twoTextureStages = false;        // the device can blend a second texture stage

  explicit operator bool() const { return system && device && *system && *device; }
};

// The process's current device record (empty while no environment exists).
SceneDevice& sceneDevice();

}  // namespace wavenel
