#pragma once
// The application class of a saver run: it handles the window's messages,
// paces frames, ends the saver on input, and drives the 3D environment and
// the scene. It calls the environment with requests and acts on the
// outcomes returned; its virtual hooks are the table the environment and
// the frame call the scene through, which the scene's class fills. The
// shell knows nothing of the scene.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "display/frame_environment.h"
#include "display/scene_hooks.h"
#include "platform/clock.h"
#include "platform/status.h"
#include "platform/window_message.h"
#include "shell/saver_window_state.h"
#include "shell/shell_commands.h"
#include "shell/shell_host.h"

namespace wavenel {

// The dialog runner's result when the dialog opened the maker's web site
// (the saver then ends itself).
inline constexpr int kDialogOpenedWebSite = 1;

class RenderShell : public SceneHooks, private CommandTarget {
 public:
  RenderShell(ShellHost& host, const TickClock& clock = systemClock());
  virtual ~RenderShell();
  RenderShell(const RenderShell&) = delete;
  RenderShell& operator=(const RenderShell&) = delete;

  // Scene hooks, in slot order; the base versions do nothing and succeed.
  virtual Status setupScene() { return S_OK; }
  Status createDeviceResources(DisplayEnvironment&) override { return S_OK; }
  Status releaseDeviceResources() override { return S_OK; }
  virtual Status drawScene() { return S_OK; }
  Status prepareFrame() override { return S_OK; }
  // Moves the sprites that drift over the sky, once per frame after advanceScene.
  virtual Status updateSprites() { return S_OK; }
  Status rebuildSceneObjects() override { return S_OK; }
  Status releaseSceneObjects(bool final) override;
  virtual Status advanceScene() { return S_OK; }
  // Commands that change the scene (tuning keys, wireframe, drop, next);
  // returns true when the command was the scene's.
  virtual bool handleSceneCommand(const CommandRow& command);
  // The title of the flag on show (UTF-8), for the name over the picture.
  virtual std::string currentFlagTitle() { return "Strevin"; }
  // The scene's part of the statistics line in tuning mode.
  virtual std::string tuningStatistics() { return {}; }
  // Re-creates every stored texture after the environment was rebuilt.
  Status restoreTextures() override { return S_OK; }
  // The scene clears its whole target for the next three frames.
  void resetClearCounter() override {}

  // Creates the window, the 3D environment and the scene.
  virtual Status create();
  // Runs the message loop until the window is gone; returns the quit code.
  virtual int run();
  virtual std::intptr_t handleMessage(const WindowMessage& message);
  void pause(bool paused);
  virtual bool confirmClose();
  // Whether the window system may carry out a system command it sent.
  bool systemMayAct(SysCommandKind kind) const;
  void suppressPasswordCheck(std::uint32_t ms);
  void toggleFullScreen() override;
  virtual void setActive(bool active, bool force);

  // One drawing step; called for timer ticks and when the queue is empty.
  Status frame();
  // Releases the scene's device resources, the environment and the scene
  // objects (the window's end, and a failed create).
  void cleanUp();

  // Process-wide shell state.
  bool ready() const { return ready_; }
  bool active() const { return active_; }
  int pauseCount() const { return pauseCount_; }
  bool activeAndReady() const { return active_ && ready_; }
  bool rebuildRequested() const { return rebuildRequest_; }
  void setRebuildRequest(bool request) { rebuildRequest_ = request; }
  // The configuration dialog asks for the window to be placed anew.
  void requestPlacement() { placementRequest_ = true; }
  bool statistics() const override { return statistics_; }
  void setStatistics(bool on) override { statistics_ = on; }
  int wireframeIndex() const override { return wireframe_; }
  void setWireframe(int index) override { wireframe_ = index; }
  bool tuningMode() const override { return tuning_; }
  int mouseCountdown() const { return mouseCountdown_; }
  bool leftButtonHeld() const { return leftButtonHeld_; }
  // The last pointer position seen in any message (the wind steers by it).
  std::int32_t pointerX() const { return pointerX_; }
  std::int32_t pointerY() const { return pointerY_; }
  const std::string& windowTitle() const { return title_; }
  // The view matrix the frame hands to the device (row-vector convention).
  const std::array<float, 16>& viewMatrix() const { return viewMatrix_; }
  void requestClose() override { handleMessage({MessageKind::Close}); }
  SaverWindowState& windowState() { return windowState_; }
  ShellHost& host() { return host_; }
  FrameEnvironment& environment() { return environment_; }
  const TickClock& clock() const { return clock_; }

  // The one shell of the process, or null.
  static RenderShell* application();

  // Opens the configuration dialog on a page; installed by the program
  // (the dialog lives in its own library). Returns the dialog's result.
  using DialogRunner = std::function<int(RenderShell& owner, int page)>;
  static void setDialogRunner(DialogRunner runner);

 protected:
  // Marks the shell ready after create (tests build shells without a window).
  void setReady(bool ready) { ready_ = ready; }
  void setViewMatrix(const std::array<float, 16>& view) { viewMatrix_ = view; }
  void startGraceTime();

 private:
  // A command id's row is looked up once, where its message comes in.
  std::intptr_t handleCommand(const CommandRow* command);
  std::intptr_t handleSysCommand(SysCommandKind kind);
  void handleMouseMove(const WindowMessage& m);
  void handleInputEnd(const WindowMessage& m);
  bool sizeIsRenderSize(const WindowMessage& m) const;
  // Rebuilds the environment for what the shell asks now, and acts on the outcome.
  Status rebuildEnvironment();
  EnvironmentRequest environmentRequest(bool sceneObjects, bool placement);
  void takeOutcome(const EnvironmentOutcome& outcome);
  void handleDestroy();
  // The keyboard commands' view of the shell.
  void setTuningMode(bool on) override { tuning_ = on; }
  std::uint64_t commandWindow() const override { return windowState_.window; }
  void openDialog(DialogPage page) override;
  void takeMessagesFromTheDialogsTime();
  void drawOverlayText();

  ShellHost& host_;
  FrameEnvironment& environment_;
  const TickClock& clock_;
  std::string title_;
  SaverWindowState windowState_;
  bool active_ = false;
  bool ready_ = false;
  int pauseCount_ = 0;
  int inactiveCount_ = 0;
  bool rebuildRequest_ = false;
  bool placementRequest_ = false;
  // A new window size waits to stand still before the environment follows it.
  bool sizePending_ = false;
  std::uint32_t sizeChangedAt_ = 0;
  std::array<float, 16> viewMatrix_{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // A full-screen run lost the screen to another window: coming back rebuilds.
  bool screenLeft_ = false;
  bool windowGone_ = false;  // destroyed: its end ran once
  bool statistics_ = false;
  int wireframe_ = 0;
  bool tuning_ = false;
  std::uint32_t passwordCheckTime_ = 0;
  bool passwordCheckRunning_ = false;
  std::uint32_t graceTime_ = 0;
  std::int32_t lastMouseX_ = -1, lastMouseY_ = -1;
  int mouseCountdown_ = 5;
  bool leftButtonHeld_ = false;
  std::int32_t pointerX_ = 0, pointerY_ = 0;
  std::uint32_t lastFrameTime_ = 0;
};

}  // namespace wavenel
