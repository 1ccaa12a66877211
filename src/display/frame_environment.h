#pragma once
// What the shell asks of the 3D environment, and what comes back. Requests
// go down and outcomes come back up as results: the environment decides
// nothing for the shell and never calls it. What the environment asks of
// the scene is the other table, SceneHooks.

#include <array>
#include <cstdint>
#include <string>

#include "display/display_devices.h"
#include "platform/status.h"

namespace wavenel {

// The size the scene and the text over it draw at, read from the window or
// the mode once, when the environment is made.
struct RenderSize {
  std::int32_t width = 0, height = 0;  // pixels
  std::int32_t bitsPerPixel = 0;
};

// What the shell decided for a start, a rebuild or a switch.
struct EnvironmentRequest {
  ScreenChoice screen;        // the full-screen mode the settings ask for
  bool sceneObjects = false;  // the scene's objects are made anew too
  bool placement = false;     // the dialog asked for the window to be placed anew
};

// What a start, a rebuild or a switch found: the shell acts on it.
struct EnvironmentOutcome {
  Status status = S_OK;
  ScreenChoice screen;            // the mode it settled on: the walk down the modes lowers it
  bool close = false;             // failed for good: its message was shown, the run ends
  bool softwareFallback = false;  // moved to the software rasterizer: the statistics show it
  bool repaint = false;           // the whole screen wants a repaint (after a switch)
};

class FrameEnvironment {
 public:
  // Enumerates the devices, selects one and starts in the window, with the
  // scene's device resources; a failure is shown, as fatal.
  virtual EnvironmentOutcome startRun(const EnvironmentRequest& request) = 0;
  virtual EnvironmentOutcome rebuildEnvironment(const EnvironmentRequest& request) = 0;
  // Between window and full screen; the shell pauses around it.
  virtual EnvironmentOutcome toggleFullScreen(const EnvironmentRequest& request) = 0;
  // False on a desktop of fewer than 16 bits per pixel, which has no switch.
  virtual bool fullScreenSwitchPossible() const = 0;
  // The environment and the device records go (the scene's resources first).
  virtual void releaseRun() = 0;
  virtual bool running() const = 0;  // between startRun and releaseRun
  virtual bool fullScreen() const = 0;
  virtual bool deviceWindowed() const = 0;
  virtual Status testCooperativeLevel() = 0;
  virtual void setWindowOrigin(std::int32_t x, std::int32_t y) = 0;
  virtual Status presentFrame() = 0;
  virtual void paintFromBackBuffer() = 0;  // repaint a paused picture
  virtual void flipToDesktop() = 0;        // show the desktop's surface while paused
  // The view matrix to the device (row-vector convention, row after row).
  virtual void setViewTransform(const std::array<float, 16>& view) = 0;
  virtual RenderSize renderSize() const = 0;
  virtual std::string deviceName() const = 0;

 protected:
  ~FrameEnvironment() = default;
};

}  // namespace wavenel
