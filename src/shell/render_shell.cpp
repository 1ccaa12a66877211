#include "shell/render_shell.h"

#include <algorithm>
#include <optional>

#include "library/flag_catalog.h"
#include "library/text_pool.h"
#include "library/texts.h"
#include "shell/password.h"
#include "settings/settings.h"
#include "shell/shell_commands.h"
#include "shell/shell_text.h"

namespace wavenel {
namespace {

// Display results the frame reacts to.
constexpr Status kNoExclusiveMode = static_cast<Status>(0x887600E1u);
constexpr Status kExclusiveModeAlreadySet = static_cast<Status>(0x88760245u);
constexpr Status kSurfaceLost = static_cast<Status>(0x887601C2u);

// Mouse movement right after create is ignored for this long, and an
// accepted password is not asked for again within it.
constexpr std::uint32_t kGraceMs = 3000;
// A run that ends on an environment failure asks for no password this soon.
constexpr std::uint32_t kPasswordPauseMs = 1000;
constexpr std::uint32_t kMinFrameGapMs = 15;
// How long a window's new size must stand still before the environment is
// built for it: a drag sends a size on every step.
constexpr std::uint32_t kSizeSettleMs = 150;

// Messages that the user's keys and buttons make.
constexpr MessageKind kInputKinds[] = {MessageKind::KeyDown,     MessageKind::SysKeyDown,  MessageKind::Char,
                                       MessageKind::LButtonDown, MessageKind::LButtonUp,   MessageKind::RButtonDown,
                                       MessageKind::MButtonDown, MessageKind::MouseMove,   MessageKind::Command,
                                       MessageKind::ContextMenu, MessageKind::SetCursor};

bool isInput(MessageKind kind) { return std::find(std::begin(kInputKinds), std::end(kInputKinds), kind) != std::end(kInputKinds); }

RenderShell* gApplication = nullptr;
RenderShell::DialogRunner gDialogRunner;

}  // namespace

RenderShell* RenderShell::application() { return gApplication; }

void RenderShell::setDialogRunner(DialogRunner runner) { gDialogRunner = std::move(runner); }

RenderShell::RenderShell(ShellHost& host, const TickClock& clock)
    : host_(host), environment_(host.environment()), clock_(clock), title_(text(358, " Flags")) {
  setActive(false, false);
  gApplication = this;
}

RenderShell::~RenderShell() {
  if (gApplication == this) gApplication = nullptr;
}

Status RenderShell::releaseSceneObjects(bool) { return S_OK; }

bool RenderShell::handleSceneCommand(const CommandRow&) { return false; }

void RenderShell::pause(bool paused) {
  pauseCount_ = std::max(0, pauseCount_ + (paused ? 1 : -1));
  ready_ = pauseCount_ == 0;
  // In full screen this puts the desktop's surface up while paused.
  if (paused && pauseCount_ == 1 && environment_.running()) {
    environment_.flipToDesktop();
    environment_.presentFrame();
    environment_.flipToDesktop();
  }
}

void RenderShell::setActive(bool active, bool force) {
  if (force) inactiveCount_ = active ? 0 : 1;
  else inactiveCount_ = std::max(0, inactiveCount_ + (active ? -1 : 1));
  active_ = inactiveCount_ == 0;
}

void RenderShell::startGraceTime() { graceTime_ = clock_.now() + kGraceMs; }

void RenderShell::suppressPasswordCheck(std::uint32_t ms) {
  passwordCheckTime_ = std::max(passwordCheckTime_, clock_.now() + ms);
}

// Without the system's password services there is nothing to ask: closing
// is allowed, and the check time moves on so that one input asks once.
bool RenderShell::confirmClose() {
  if (passwordCheckRunning_) return false;
  const std::uint32_t now = clock_.now();
  if (static_cast<std::int32_t>(now - passwordCheckTime_) > 0 && environment_.fullScreen()) {
    passwordCheckRunning_ = true;
    pause(true);
    windowState_.dialogInFront = true;
    bool accepted = verifyPassword(windowState_.window);
    windowState_.dialogInFront = false;
    pause(false);
    passwordCheckRunning_ = false;
    if (!accepted) return false;
    passwordCheckTime_ = now + kGraceMs;
  }
  return true;
}

// The switch needs a desktop of 16 bits or more, and a running picture;
// the drawing pauses while the environment is made anew.
void RenderShell::toggleFullScreen() {
  if (!environment_.fullScreenSwitchPossible()) {
    pause(true);
    host_.showMessage(text(408, "Requested function is not supported."), true);
    pause(false);
    return;
  }
  if (!activeAndReady()) return;
  pause(true);
  rebuildRequest_ = true;
  const EnvironmentOutcome outcome = environment_.toggleFullScreen(environmentRequest(true, true));
  takeOutcome(outcome);
  if (failed(outcome.status)) return;  // the run ends
  rebuildRequest_ = false;
  pause(false);
}

EnvironmentRequest RenderShell::environmentRequest(bool sceneObjects, bool placement) {
  const SaverSettings& s = settings();
  return EnvironmentRequest{ScreenChoice{s.screen, s.screenBitMode}, sceneObjects,
                            placement && std::exchange(placementRequest_, false)};
}

Status RenderShell::rebuildEnvironment() {
  const EnvironmentOutcome outcome = environment_.rebuildEnvironment(environmentRequest(rebuildRequest_, true));
  if (succeeded(outcome.status)) rebuildRequest_ = false;
  takeOutcome(outcome);
  return outcome.status;
}

// The settings keep the mode the environment settled on; a failure for good
// ends the run as a close request would, without asking for the password.
void RenderShell::takeOutcome(const EnvironmentOutcome& outcome) {
  settings().screen = outcome.screen.screen;
  settings().screenBitMode = outcome.screen.bitMode;
  if (outcome.softwareFallback) statistics_ = true;
  if (outcome.repaint) host_.postMessage({MessageKind::Paint});
  if (outcome.close) {
    suppressPasswordCheck(kPasswordPauseMs);
    handleMessage({MessageKind::Close});
  }
}

Status RenderShell::create() {
  if (!host_.createWindow(title_)) return E_FAIL;
  loadSettings();
  startGraceTime();
  if (environment_.fullScreen()) host_.setCursorVisible(false);
  const EnvironmentOutcome started = environment_.startRun(environmentRequest(false, false));
  takeOutcome(started);
  Status status = started.status;
  if (failed(status)) {
    cleanUp();
    return E_FAIL;
  }
  host_.showWindow();
  status = setupScene();
  if (failed(status)) return status;
  ready_ = true;
  return S_OK;
}

int RenderShell::run() {
  // The frame limit can change while the saver runs (the dialog's Options
  // page): every pass follows it, with the timer running at its period.
  std::optional<std::uint32_t> timerPeriod;
  std::optional<bool> keepAwake;
  int quitCode = 0;
  for (;;) {
    // "Disable monitor sleep mode" likewise.
    if (keepAwake != settings().disableSleep) {
      keepAwake = settings().disableSleep;
      host_.allowScreenBlanking(!*keepAwake);
    }
    const bool limit = settings().limit60;
    const auto period = static_cast<std::uint32_t>(std::max(1, settings().mSecPerFrame));
    if (limit && timerPeriod != period) host_.setFrameTimer(true, period);
    if (!limit && timerPeriod) host_.setFrameTimer(false, 0);
    timerPeriod = limit ? std::optional(period) : std::nullopt;
    WindowMessage m;
    bool quit = false;
    const bool wait = !active_ || limit;
    if (!host_.nextMessage(m, wait, quit, quitCode)) {
      if (quit) break;
      if (!limit && active_ && ready_) frame();
      continue;
    }
    if (m.kind == MessageKind::LButtonDown) {
      leftButtonHeld_ = true;
      host_.setCursorVisible(true);
    } else if (m.kind == MessageKind::LButtonUp) {
      leftButtonHeld_ = false;
      host_.setCursorVisible(false);
    }
    if (m.hasPosition && m.y < 10000) {
      pointerX_ = m.x;
      pointerY_ = m.y;
    }
    handleMessage(m);
  }
  if (timerPeriod) host_.setFrameTimer(false, 0);
  return quitCode;
}

Status RenderShell::frame() {
  if (!environment_.running()) return S_OK;
  if (rebuildRequest_) {
    rebuildEnvironment();
    rebuildRequest_ = false;
    if (!environment_.running()) return S_OK;
  }
  if (sizePending_ && clock_.now() - sizeChangedAt_ >= kSizeSettleMs) {
    // Only the device follows the size: the flag and its fade go on.
    sizePending_ = false;
    rebuildEnvironment();
    if (!environment_.running()) return S_OK;
  }
  Status level = environment_.testCooperativeLevel();
  if (level == kNoExclusiveMode || level == kExclusiveModeAlreadySet) return S_OK;
  if (failed(level)) return rebuildEnvironment();

  const std::uint32_t now = clock_.now();
  if (settings().limit60 && now - lastFrameTime_ < kMinFrameGapMs) return S_OK;
  lastFrameTime_ = now;

  prepareFrame();
  advanceScene();
  updateSprites();
  environment_.setViewTransform(viewMatrix_);
  Status drawn = drawScene();
  if (failed(drawn)) return drawn;
  drawOverlayText();
  host_.flushText();
  Status presented = environment_.presentFrame();
  if (presented == kSurfaceLost) return rebuildEnvironment();
  return presented;
}

void RenderShell::drawOverlayText() {
  if (statistics_) drawStatistics(*this);
  if (settings().flagInfoMode) drawFlagName(*this);
  if (settings().blankspace) drawShellText(*this, 8, 1, " ");
}

std::intptr_t RenderShell::handleMessage(const WindowMessage& m) {
  const CommandRow* command = m.kind == MessageKind::Command ? findCommand(std::uint16_t(m.param)) : nullptr;
  // A held key repeats only the commands that step a value.
  if (m.repeat && !(command && command->repeatsWhenHeld)) return 0;
  switch (m.kind) {
    case MessageKind::Create:
      windowState_.window = host_.windowId();
      return 0;
    case MessageKind::Destroy:
      handleDestroy();
      return 0;
    case MessageKind::Move:
      if (environment_.running() && active_ && ready_ && environment_.deviceWindowed())
        environment_.setWindowOrigin(m.x, m.y);
      return 0;
    case MessageKind::Size: {
      auto kind = static_cast<SizeKind>(m.param);
      if (kind == SizeKind::Minimized || kind == SizeKind::MaxHide) {
        setActive(false, false);
        if (kind == SizeKind::Minimized) host_.reshowMinimized();
      } else {
        setActive(true, false);
        // Until the size stands still, the old picture is stretched over
        // the window; a notice without a size rebuilds at once.
        if (m.x <= 0 || m.y <= 0) {
          rebuildRequest_ = true;
        } else {
          sizePending_ = !sizeIsRenderSize(m);
          sizeChangedAt_ = clock_.now();
        }
      }
      return 0;
    }
    case MessageKind::Activate: {
      auto kind = static_cast<ActivateKind>(m.param);
      if (environment_.fullScreen() && kind == ActivateKind::Inactive && ready_) setActive(false, false);
      else if (kind == ActivateKind::Active) setActive(true, true);
      return 0;
    }
    case MessageKind::Paint:
      if (environment_.running() && !ready_) environment_.paintFromBackBuffer();
      return 0;
    case MessageKind::Close:
      if (confirmClose()) {
        handleMessage({MessageKind::Destroy});
        host_.destroyWindow();
      }
      mouseCountdown_ = 4;
      return 0;
    case MessageKind::ActivateApp:
      if (m.param) {
        setActive(true, true);
        if (environment_.fullScreen() && screenLeft_) rebuildRequest_ = true;
        screenLeft_ = false;
      } else if (environment_.fullScreen() && ready_) {
        setActive(false, false);
        screenLeft_ = true;
      }
      return 0;
    case MessageKind::SetCursor:
      if (active_ && ready_ && environment_.fullScreen() && !leftButtonHeld_) {
        host_.setCursorVisible(false);
        return 1;
      }
      return 0;
    case MessageKind::ContextMenu:
      confirmClose();  // there is no pop-up menu to show
      return 0;
    case MessageKind::KeyDown:
    case MessageKind::SysKeyDown:
    case MessageKind::LButtonDown:
    case MessageKind::RButtonDown:
    case MessageKind::MButtonDown:
      handleInputEnd(m);
      return 0;
    case MessageKind::Command:
      return handleCommand(command);
    case MessageKind::SysCommand:
      return handleSysCommand(static_cast<SysCommandKind>(m.param));
    case MessageKind::Timer:
      if (m.param == kFrameTimerId && settings().limit60 && active_ && ready_) frame();
      return 0;
    case MessageKind::MouseMove:
      handleMouseMove(m);
      return 0;
    case MessageKind::Show:
      host_.raiseWindow();
      return 0;
    case MessageKind::Char:
    case MessageKind::LButtonUp:
      return 0;
  }
  return 0;
}

// The window system repeats a size notice whenever the window is placed
// again (every switch into full screen does it, also to the same size); a
// size the environment already draws at needs no rebuild. A notice without
// a size (restored from a minimise) always rebuilds.
bool RenderShell::sizeIsRenderSize(const WindowMessage& m) const {
  if (!environment_.running() || m.x <= 0 || m.y <= 0) return false;
  const RenderSize size = environment_.renderSize();
  return m.x == size.width && m.y == size.height;
}

void RenderShell::handleInputEnd(const WindowMessage& m) {
  bool isKey = m.kind == MessageKind::KeyDown || m.kind == MessageKind::SysKeyDown;
  if (isKey && m.param == kKeyControl) return;
  if (confirmClose() && settings().mouseExit && environment_.fullScreen()) handleMessage({MessageKind::Close});
}

// Movement in the grace time after create is ignored; after it, the sixth
// new position ends the saver (the countdown starts at 5).
void RenderShell::handleMouseMove(const WindowMessage& m) {
  const std::uint32_t now = clock_.now();
  if (static_cast<std::int32_t>(now - graceTime_) <= 0) return;
  const std::int32_t x = m.x & 0xFFFF, y = m.y & 0xFFFF;
  if (x == lastMouseX_ && y == lastMouseY_) return;
  lastMouseX_ = x;
  lastMouseY_ = y;
  if (!ready_) pause(false);
  if (settings().mouseExit && environment_.fullScreen()) {
    if (mouseCountdown_ == 0) handleMessage({MessageKind::Close});
    --mouseCountdown_;
  }
}

// Full screen stays up; no other screen saver starts over this one; the
// monitor stays on while sleep is disabled.
bool RenderShell::systemMayAct(SysCommandKind kind) const {
  switch (kind) {
    case SysCommandKind::Minimize:
      return !environment_.fullScreen();
    case SysCommandKind::Close:
    case SysCommandKind::ScreenSave:
      return false;
    case SysCommandKind::MonitorPower:
      return !settings().disableSleep;
    case SysCommandKind::Other:
      return true;
  }
  return true;
}

// 1: the system may act; the monitor powering down pauses the drawing.
std::intptr_t RenderShell::handleSysCommand(SysCommandKind kind) {
  const bool mayAct = systemMayAct(kind);
  if (kind == SysCommandKind::Close) handleMessage({MessageKind::Close});
  if (kind == SysCommandKind::MonitorPower && mayAct) pause(true);
  return mayAct ? 1 : 0;
}

// Tuning commands only while the tuning mode is on; the shell's part, then the scene's.
std::intptr_t RenderShell::handleCommand(const CommandRow* command) {
  if (!confirmClose()) return 1;
  if (!command || (command->tuningOnly && !tuning_)) return 0;
  ShellCommands::run(*this, *command);
  handleSceneCommand(*command);
  return 0;
}

void RenderShell::openDialog(DialogPage page) {
  pause(true);
  windowState_.dialogInFront = true;
  host_.raiseWindow();
  int result = gDialogRunner ? gDialogRunner(*this, static_cast<int>(page)) : 0;
  takeMessagesFromTheDialogsTime();
  host_.raiseWindow();
  windowState_.dialogInFront = false;
  suppressPasswordCheck(1000);
  if (result == kDialogOpenedWebSite) handleMessage({MessageKind::Close});
  pause(false);
}

// The window was disabled while the dialog ran: input that reached it
// then is dropped, and the rest (its deactivation, size, close requests) is
// handled now, still paused, as it would have been at the time.
void RenderShell::takeMessagesFromTheDialogsTime() {
  for (const WindowMessage& m : host_.takeWaitingMessages())
    if (!isInput(m.kind)) handleMessage(m);
}

void RenderShell::handleDestroy() {
  // A failed rebuild asks to close once more after the window has gone.
  if (windowGone_) return;
  windowGone_ = true;
  host_.setFrameTimer(false, 0);
  windowState_.timer = 0;
  cleanUp();
  host_.postQuit(0);
  saveSettings();
  releaseCatalog();
  freeList(catalog().flagSet);
  textPool().releaseAll();
}

void RenderShell::cleanUp() {
  setActive(false, false);
  ready_ = false;
  if (environment_.running()) {
    releaseDeviceResources();
    environment_.releaseRun();
    releaseSceneObjects(true);
  }
}

}  // namespace wavenel
