#include "shell/saver_host.h"

#include <chrono>
#include <cstring>

#include "library/texts.h"
#include "platform/accelerators.h"
#include "platform/message_box.h"
#include "platform/video.h"
#include "image/image_decoders.h"
#include "shell/render_shell.h"
#include "settings/settings.h"

namespace wavenel {
namespace {

constexpr int kWindowX = 50, kWindowY = 50, kWindowWidth = 328, kWindowHeight = 267;
// How often an embedded run looks at its parent window's size.
constexpr std::chrono::milliseconds kParentCheck{250};

// Another program's window to draw into: the settings preview's, or the
// screen saver daemon's window for --root.
std::uint64_t embeddingParent(const CommandLine& line) {
  if (line.target == DrawTarget::ForeignWindow || line.target == DrawTarget::Root) return line.targetWindow;
  return 0;
}

// Accelerator table 140: the language module's, else the program's.
std::vector<Accelerator> acceleratorTable() {
  auto bytes = languageModule().find("ACCELERATOR", 140);
  if (!bytes) bytes = programModule().find("ACCELERATOR", 140);
  return bytes ? parseAccelerators(*bytes) : std::vector<Accelerator>{};
}

// Icon 100: the language module's, else the program's.
void setWindowIcon(RenderWindow& window) {
  auto bytes = languageModule().find("ICON", 100);
  if (!bytes) bytes = programModule().find("ICON", 100);
  PixelImage image;
  PixelBuffer pixels;
  if (!bytes || decodePngBytes(*bytes, image) != kImageOk || !toPixels32(image, pixels)) return;
  const auto w = std::size_t(image.width), h = std::size_t(image.height);
  std::vector<std::uint32_t> argb(w * h);
  for (std::size_t y = 0; y < h; ++y)  // the decoded rows run bottom-up
    std::memcpy(&argb[y * w], pixels.data() + (h - 1 - y) * w * 4, w * 4);
  window.setIcon(std::move(argb), image.width, image.height);
}

}  // namespace

SaverHost::SaverHost(const CommandLine& line)
    : video_(initVideo()), line_(line) {
  // Inside another program's window the run is windowed: that window
  // already covers what it should, and the display mode stays.
  environment_.setFullScreen(line.target != DrawTarget::Window && !embeddingParent(line));
  pump_.setAccelerators(acceleratorTable());
}

void SaverHost::attach(RenderShell* shell) {
  shell_ = shell;
  environment_.setHooks(shell);
  pump_.setSystemCommandAnswer([shell](SysCommandKind kind) { return !shell || shell->systemMayAct(kind); });
}

SaverHost::~SaverHost() {
  pump_.setFrameTimer(0);
  if (environment_.running()) environment_.releaseRun();
}

bool SaverHost::createWindow(const std::string& title) {
  title_ = title;
  if (clientWidth_ > 0 && clientHeight_ > 0)
    window_.emplace(title, 0, 0, clientWidth_ + kFrameLeft + kFrameRight, clientHeight_ + kFrameTop + kFrameBottom);
  else
    window_.emplace(title, kWindowX, kWindowY, kWindowWidth, kWindowHeight);
  const std::uint64_t parent = embeddingParent(line_);
  if (!window_->valid() || (parent && !window_->embedInto(parent))) {
    window_.reset();
    return false;
  }
  pump_.setWindow(window_->windowId());
  setWindowIcon(*window_);
  environment_.setWindow(&*window_);
  environment_.setCaption(title);
  environment_.saveWindowPlacement();
  if (shell_) shell_->handleMessage({MessageKind::Create});
  return true;
}

void SaverHost::showWindow() {
  if (window_ && !hidden_) window_->show();
}

void SaverHost::destroyWindow() {
  if (window_) window_->hide();
}

void SaverHost::setCursorVisible(bool visible) { showPointer(visible); }

void SaverHost::reshowMinimized() {
  if (!window_) return;
  window_->hide();
  window_->show();
}

void SaverHost::raiseWindow() {
  if (window_) raiseWindowById(window_->windowId());
}

std::uint64_t SaverHost::windowId() const { return window_ ? window_->windowId() : 0; }

std::uintptr_t SaverHost::nativeWindow() const { return window_ ? nativeWindowOf(window_->windowId()) : 0; }

void SaverHost::setFrameTimer(bool running, std::uint32_t periodMs) { pump_.setFrameTimer(running ? periodMs : 0); }

void SaverHost::showMessage(const std::string& text, bool error) {
  showMessageBox(title_, text, error ? MessageIcon::Error : MessageIcon::Warning);
}

bool SaverHost::nextMessage(WindowMessage& m, bool wait, bool& quit, int& quitCode) {
  // The window id changes when the window is made anew for another renderer.
  if (window_) pump_.setWindow(window_->windowId());
  // An embedded run ends with the window it lives in: like a child window
  // destroyed with its parent, it is told so, and ends as any run does.
  if (window_ && window_->embedded() && !parentGone_ && std::chrono::steady_clock::now() >= nextParentCheck_) {
    nextParentCheck_ = std::chrono::steady_clock::now() + kParentCheck;
    if (!window_->followParent()) {
      parentGone_ = true;
      m = WindowMessage{MessageKind::Destroy};
      return true;
    }
  }
  return pump_.next(m, wait, quit, quitCode);
}

std::vector<WindowMessage> SaverHost::takeWaitingMessages() {
  if (window_) pump_.setWindow(window_->windowId());
  return pump_.takeWaiting();
}

void SaverHost::drawText(std::int32_t x, std::int32_t y, const std::string& text, std::uint32_t colour,
                         bool nameFont) {
  texts_.draw(x, y, text, colour, nameFont);
}

void SaverHost::measureText(const std::string& text, bool nameFont, std::int32_t& w, std::int32_t& h) {
  texts_.measure(text, nameFont, w, h);
}

}  // namespace wavenel
