#pragma once
// What the 3D environment asks of the scene while it starts, rebuilds and
// releases its objects: the scene hooks the shell's application class
// fills. Everything the shell must decide comes back as an outcome of the
// environment's calls instead (frame_environment.h).

#include "platform/status.h"

namespace wavenel {

class DisplayEnvironment;

class SceneHooks {
 public:
  virtual ~SceneHooks() = default;

  // After every creation of the environment, with the objects to draw with.
  virtual Status createDeviceResources(DisplayEnvironment& environment) = 0;
  virtual Status releaseDeviceResources() = 0;  // before every release
  virtual Status rebuildSceneObjects() = 0;
  virtual Status releaseSceneObjects(bool final) = 0;
  virtual Status prepareFrame() = 0;
  // Re-creates every stored texture on the new device.
  virtual Status restoreTextures() = 0;
  // Frames in which the scene also clears its render target: set to 3.
  virtual void resetClearCounter() = 0;
};

}  // namespace wavenel
