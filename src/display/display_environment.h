#pragma once
// The objects the scene is drawn with (display system, primary surface,
// back buffer, z-buffer, 3D device, viewport), created in a fixed order for
// a full-screen or a windowed run, presented each frame, released in
// reverse, and rebuilt with fallbacks from mode to mode and finally to the
// software rasterizer.

#include <cstdint>
#include <string>

#include "display/display_devices.h"
#include "display/frame_environment.h"
#include "display/scene_hooks.h"
#include "platform/render_system.h"
#include "platform/render_window.h"

namespace wavenel {

inline constexpr Status kEnvGeneric = static_cast<Status>(0x82000000u);
inline constexpr Status kEnvNoDisplaySystem = static_cast<Status>(0x82000001u);
inline constexpr Status kEnvCooperativeLevel = static_cast<Status>(0x82000002u);
inline constexpr Status kEnvNo3D = static_cast<Status>(0x82000003u);
inline constexpr Status kEnvNoDevice = static_cast<Status>(0x82000004u);
inline constexpr Status kEnvNoZBuffer = static_cast<Status>(0x82000005u);
inline constexpr Status kEnvZBufferDepth = static_cast<Status>(0x82000006u);
inline constexpr Status kEnvNoViewport = static_cast<Status>(0x82000007u);
inline constexpr Status kEnvNoPrimary = static_cast<Status>(0x82000008u);
inline constexpr Status kEnvNoClipper = static_cast<Status>(0x82000009u);
inline constexpr Status kEnvBadMode = static_cast<Status>(0x8200000Au);
inline constexpr Status kEnvNoBackBuffer = static_cast<Status>(0x8200000Bu);
inline constexpr Status kEnvReferencesLeft = static_cast<Status>(0x8200000Cu);
inline constexpr Status kEnvNoRenderTarget = static_cast<Status>(0x8200000Du);
inline constexpr Status kEnvNeeds16Bit = static_cast<Status>(0x8200000Eu);
inline constexpr Status kEnvNoPrimaryToPresent = static_cast<Status>(0x8200000Fu);
inline constexpr Status kEnvNoWindow = -7, kEnvNoDeviceRecord = -8, kEnvNoMode = -9;

// createEnvironment options.
inline constexpr std::uint32_t kOptionFullScreen = 0x01, kOptionDevice = 0x02, kOptionZBuffer = 0x04;

// Error kinds of showEnvironmentError.
inline constexpr int kErrorFatal = 1, kErrorSoftwareFallback = 2;

// The message for a status code and kind, and the box it is shown in.
std::string environmentErrorText(Status code, int kind);
void showEnvironmentError(Status code, int kind, const std::string& caption);

class DisplayEnvironment final : public FrameEnvironment {
 public:
  DisplayEnvironment() = default;
  ~DisplayEnvironment();
  DisplayEnvironment(const DisplayEnvironment&) = delete;
  DisplayEnvironment& operator=(const DisplayEnvironment&) = delete;

  Status createEnvironment(RenderWindow* window, const Guid* driver, DeviceRecord* device, const DisplayModeInfo* mode,
                           std::uint32_t options);
  Status releaseEnvironment();
  // Selects a mode from the devices enumerated, creates the environment
  // and the scene's device resources, walking down the modes and then to
  // the software rasterizer.
  EnvironmentOutcome startEnvironment(const EnvironmentRequest& request);
  void showEnvironmentError(Status code, int kind);

  // FrameEnvironment.
  EnvironmentOutcome startRun(const EnvironmentRequest& request) override;
  EnvironmentOutcome rebuildEnvironment(const EnvironmentRequest& request) override;
  EnvironmentOutcome toggleFullScreen(const EnvironmentRequest& request) override;
  bool fullScreenSwitchPossible() const override;
  void releaseRun() override;
  bool running() const override { return running_; }
  bool fullScreen() const override { return fullScreen_; }
  bool deviceWindowed() const override { return !fullScreen_; }
  Status testCooperativeLevel() override;
  void setWindowOrigin(std::int32_t x, std::int32_t y) override;
  Status presentFrame() override;
  void paintFromBackBuffer() override { presentFrame(); }
  void flipToDesktop() override;
  void setViewTransform(const std::array<float, 16>& view) override;
  RenderSize renderSize() const override;
  std::string deviceName() const override;

  // The scene's hooks, given before the environment starts.
  void setHooks(SceneHooks* hooks) { hooks_ = hooks; }
  // The caption of the environment's message boxes (the window's title).
  void setCaption(const std::string& caption) { caption_ = caption; }
  // The window the environment starts in.
  void setWindow(RenderWindow* window) { window_ = window; }
  // Keeps the window's style and rectangle as its windowed placement.
  void saveWindowPlacement();

  void setFullScreen(bool on) { fullScreen_ = on; }
  bool softwareFallback() const { return softwareFallback_; }
  bool zBufferWanted() const { return zBufferWanted_; }
  bool twoTextureStages() const { return twoTextureStages_; }
  // The render size the scene and the on-screen text use, and its description.
  const SurfaceDesc& renderTargetDesc() const { return targetDesc_; }
  std::uint32_t renderWidth() const { return renderWidth_; }
  std::uint32_t renderHeight() const { return renderHeight_; }
  const Rect& screenRect() const { return screenRect_; }

  // The objects the scene draws with (empty before creation).
  RenderSystem& direct3D() { return direct3D_; }
  RenderSystem& directDraw() { return directDraw_; }
  RenderDevice& device() { return device_; }
  RenderViewport& viewport() { return viewport_; }
  RenderSurface& renderTarget() { return renderTarget_; }
  RenderSurface& zBuffer() { return zBuffer_; }

 private:
  Status createDisplaySystem(const Guid* driver, const DeviceRecord& device);
  Status findDeviceAndZFormat(DeviceRecord& device);
  Status createFullScreenSurfaces(const DisplayModeInfo& mode, std::uint32_t options);
  Status createWindowedSurfaces(std::uint32_t options);
  void createZBuffer();
  Status createDeviceAndViewport(const DeviceRecord& device);
  Status start();
  Status rebuild();
  Status toggle();
  Status retryModes(Status status);
  void placeWindow(const DeviceRecord& device);
  Status closeWith(Status status);
  // The request in, and the outcome of the call it started.
  void begin(const EnvironmentRequest& request);
  EnvironmentOutcome finish(Status status);

  SceneHooks* hooks_ = nullptr;
  std::string caption_;
  EnvironmentRequest request_;
  EnvironmentOutcome outcome_;
  RenderWindow* window_ = nullptr;
  bool fullScreen_ = true;
  RenderSystem directDraw_, direct3D_;
  RenderSurface primary_, backBuffer_, renderTarget_, zBuffer_;
  PixelFormat zBufferFormat_;
  std::uint32_t zBufferMemory_ = DDSCAPS_SYSTEMMEMORY;
  RenderDevice device_;
  RenderViewport viewport_;
  Rect renderRect_, screenRect_;
  std::uint32_t renderWidth_ = 0, renderHeight_ = 0;
  SurfaceDesc targetDesc_;
  bool twoTextureStages_ = false;
  bool zBufferWanted_ = true;
  bool softwareFallback_ = false;
  bool inRetry_ = false, inRebuild_ = false;
  bool running_ = false;
  bool windowAttempt_ = false;
  WindowStyle savedStyle_;
  Rect savedRect_{50, 50, 378, 317};
  bool lastWindowed_ = false;
};

}  // namespace wavenel
