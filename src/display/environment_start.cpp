// Starting the 3D environment with its fallbacks, rebuilding it, and the
// switch between window and full screen.

#include "display/display_environment.h"

#include <optional>
#include <utility>

#include "library/texts.h"
#include "platform/debug_output.h"
#include "platform/message_box.h"
#include "settings/settings.h"

namespace wavenel {
namespace {

constexpr std::uint8_t kLargestScreen = 127;

// Holds a bool true for its own lifetime (re-entry guards).
class TrueWhileInScope {
 public:
  explicit TrueWhileInScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~TrueWhileInScope() { flag_ = false; }
  TrueWhileInScope(const TrueWhileInScope&) = delete;
  TrueWhileInScope& operator=(const TrueWhileInScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void DisplayEnvironment::begin(const EnvironmentRequest& request) {
  request_ = request;
  outcome_ = EnvironmentOutcome{};
}

EnvironmentOutcome DisplayEnvironment::finish(Status status) {
  outcome_.status = status;
  outcome_.screen = request_.screen;
  return outcome_;
}

EnvironmentOutcome DisplayEnvironment::startEnvironment(const EnvironmentRequest& request) {
  begin(request);
  return finish(start());
}

// Failures are shown here, as fatal.
EnvironmentOutcome DisplayEnvironment::startRun(const EnvironmentRequest& request) {
  begin(request);
  readDesktopMode();
  Status status = enumerateDisplayDevices(acceptAllDevices, request.screen.screen);
  if (failed(status)) {
    showEnvironmentError(status, kErrorFatal);
    return finish(status);
  }
  getSelection(nullptr, nullptr);
  if (fullScreen_ && window_) window_->setStyle(WindowStyle{true});
  status = start();
  if (failed(status)) {
    showEnvironmentError(status, kErrorFatal);
    return finish(status);
  }
  running_ = true;
  return finish(S_OK);
}

void DisplayEnvironment::releaseRun() {
  releaseEnvironment();
  freeDisplayDevices();
  running_ = false;
}

EnvironmentOutcome DisplayEnvironment::rebuildEnvironment(const EnvironmentRequest& request) {
  begin(request);
  return finish(rebuild());
}

EnvironmentOutcome DisplayEnvironment::toggleFullScreen(const EnvironmentRequest& request) {
  begin(request);
  const Status status = toggle();
  if (succeeded(status)) outcome_.repaint = true;
  return finish(status);
}

Status DisplayEnvironment::start() {
  // The mode, and the device's windowed choice from the full-screen flag.
  chooseFullScreenMode(request_.screen);
  DriverRecord* driver = nullptr;
  DeviceRecord* device = nullptr;
  getSelection(&driver, &device);
  const DisplayDevices& devices = displayDevices();
  DisplayModeInfo mode;
  if (device) {
    device->windowed = !fullScreen_;
    if (const ModeRecord* current = device->currentModeRecord()) mode = current->mode;
  }
  const DisplayModeInfo& chosen = devices.chosenMode;
  mode = request_.screen.screen == 0
             ? DisplayModeInfo{devices.desktopMode.width, devices.desktopMode.height, chosen.bitsPerPixel,
                               mode.refreshRate}
             : DisplayModeInfo{chosen.width, chosen.height, chosen.bitsPerPixel, mode.refreshRate};
  // The device, in the chosen mode.
  const std::uint32_t options =
      kOptionDevice | (fullScreen_ ? kOptionFullScreen : 0) | (zBufferWanted_ ? kOptionZBuffer : 0);
  Status status = createEnvironment(window_, driver ? driver->guidPointer() : nullptr, device, &mode, options);
  // The scene's device resources.
  if (status >= 0) {
    renderTarget_.getSurfaceDesc(targetDesc_);
    status = hooks_->createDeviceResources(*this);
    if (status >= 0) {
      // A start outside a rebuild (the shell's own) sets the placement's state.
      if (!inRebuild_) lastWindowed_ = !fullScreen_;
      // One line per start, so a run that keeps rebuilding shows in the log.
      debugOutput("3D environment started: " + std::to_string(renderWidth_) + "x" + std::to_string(renderHeight_) +
                  (fullScreen_ ? " full screen\n" : " windowed\n"));
      return S_OK;
    }
    hooks_->releaseDeviceResources();
    releaseEnvironment();
  }
  // Walk down the modes.
  if (inRetry_) return status;
  if (retryModes(status) >= 0) return S_OK;
  // Fall back once to the software rasterizer.
  if (softwareFallback_) return status;
  showEnvironmentError(status, kErrorSoftwareFallback);
  selectDevice(kRuleRgbRasterizer);
  softwareFallback_ = true;
  outcome_.softwareFallback = true;
  return start();
}

// From the largest mode index of the 32-bit modes down to the first, then
// the 16-bit modes the same way.
Status DisplayEnvironment::retryModes(Status status) {
  TrueWhileInScope retrying(inRetry_);
  ScreenChoice& s = request_.screen;
  if (s.screen == 0) s.screen = kLargestScreen;
  if (s.bitMode != 2) return status;
  for (;;) {
    s.screen = std::uint8_t(s.screen - 1);
    if (s.screen == 0) {
      if (s.bitMode != 2) break;
      s.bitMode = 0;
      s.screen = kLargestScreen;
    }
    status = start();
    if (status >= 0) return S_OK;
  }
  return status;
}

Status DisplayEnvironment::closeWith(Status status) {
  showEnvironmentError(status, kErrorFatal);
  outcome_.close = true;
  return status;
}

void DisplayEnvironment::placeWindow(const DeviceRecord& device) {
  if (!window_ || !window_->valid()) return;
  const bool windowed = device.windowed;
  if (windowed && lastWindowed_) {
    // A 4:3 client area; the frame adds 8 × 27.
    const Rect client = window_->clientRect();
    const Rect outer = window_->windowRect();
    const int height = client.width() * 3 / 4;
    // A client already 4:3 is left alone: asking for the size it has would
    // undo a newer size the user is dragging to, which the window system
    // has not reported yet.
    if (client.height() != height)
      window_->setWindowRect(Rect{outer.left, outer.top, outer.left + client.width() + 8, outer.top + height + 27});
    window_->show();
  }
  const bool fromDialog = std::exchange(request_.placement, false);
  if (windowed != lastWindowed_ || (windowed && lastWindowed_ && fromDialog)) {
    if (windowed) {
      window_->setStyle(savedStyle_);
      window_->setWindowRect(savedRect_);
      window_->setTopmost(settings().onTop);
    } else {
      savedStyle_ = window_->style();
      savedRect_ = window_->windowRect();
      window_->setStyle(WindowStyle{true});
      const ModeRecord* mode = device.currentModeRecord();
      const DisplayModeInfo size = mode ? mode->mode : displayDevices().chosenMode;
      window_->setWindowRect(Rect{0, 0, std::int32_t(size.width), std::int32_t(size.height)});
      window_->show();
    }
    if (!(windowed == lastWindowed_ && fromDialog)) lastWindowed_ = windowed;
  }
}

Status DisplayEnvironment::rebuild() {
  if (inRebuild_) return S_OK;
  TrueWhileInScope rebuilding(inRebuild_);
  // The scene's objects are made anew when asked for.
  hooks_->resetClearCounter();
  if (request_.sceneObjects) {
    hooks_->releaseSceneObjects(false);
    hooks_->rebuildSceneObjects();
  }
  // The old device goes.
  hooks_->releaseDeviceResources();
  if (Status s = releaseEnvironment(); s < 0) return closeWith(s);
  // Window placement.
  DeviceRecord* device = nullptr;
  getSelection(nullptr, &device);
  if (device) placeWindow(*device);
  // Back from the software rasterizer to the normal devices.
  if (softwareFallback_) {
    selectDevice(kRuleRgbRasterizer);
    softwareFallback_ = false;
  }
  // Enumerate again (the start sets the windowed choice from the full-screen flag).
  if (Status s = enumerateDisplayDevices(acceptAllDevices, request_.screen.screen); s < 0) return closeWith(s);
  const Status status = start();
  if (status >= 0) {
    hooks_->restoreTextures();
    hooks_->prepareFrame();
    return S_OK;
  }
  if (status == kEnvNeeds16Bit && windowAttempt_) return status;
  return closeWith(status);
}

bool DisplayEnvironment::fullScreenSwitchPossible() const {
  const std::optional<DisplayModeInfo> desktop = currentDesktopMode();
  return !desktop || desktop->bitsPerPixel >= 16;
}

Status DisplayEnvironment::toggle() {
  DeviceRecord* device = nullptr;
  getSelection(nullptr, &device);
  if (device) device->windowed = !device->windowed;
  fullScreen_ = !fullScreen_;
  if (!fullScreen_) windowAttempt_ = true;
  Status status = rebuild();
  if (status == kEnvNeeds16Bit && windowAttempt_) {
    if (askOkCancel(caption_, text(372, "Cannot run in window mode.\n\nSwitch back to full screen?"),
                    MessageIcon::Warning)) {
      if (getSelection(nullptr, &device) >= 0 && device) device->windowed = false;
      fullScreen_ = true;
      windowAttempt_ = false;
      status = rebuild();
    }
  }
  if (status < 0) return closeWith(status);
  windowAttempt_ = false;
  return S_OK;
}

}  // namespace wavenel
