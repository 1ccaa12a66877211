#pragma once
// What the 3D environment asks of the application shell and its scene: the
// hooks the shell's application class implements.

#include <cstdint>
#include <string>

#include "platform/status.h"

namespace wavenel {

class DisplayEnvironment;

class EnvironmentHooks {
 public:
  virtual ~EnvironmentHooks() = default;

  // Scene hooks.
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

  // Shell.
  virtual const std::string& windowTitle() const = 0;  // caption of every message box
  virtual void pause(bool pause) = 0;
  virtual bool activeAndReady() const = 0;
  virtual bool rebuildRequested() const = 0;
  virtual void setRebuildRequest(bool request) = 0;
  // Whether the configuration dialog asked for a new window placement; clears the request.
  virtual bool takePlacementRequest() = 0;
  virtual void showStatistics() = 0;
  virtual void suppressPasswordCheck(std::uint32_t milliseconds) = 0;
  // Asks the window to close (the shell's close message).
  virtual void requestClose() = 0;
  // Repaints the whole screen after a switch between window and full screen.
  virtual void invalidateScreen() = 0;
};

}  // namespace wavenel
