#pragma once
// A host for the scene on the real render device: a hidden window and a
// windowed environment on the RGB software rasterizer. Frames stay in the
// back buffer (unless presenting is asked for), where it is read back.

#include <memory>
#include <string>

#include "display/display_environment.h"
#include "platform/render_window.h"
#include "platform/video.h"
#include "shell/frame_texts.h"
#include "shell/render_shell.h"
#include "shell/shell_host.h"

namespace wavenel::test {

class SceneTestHost final : public ShellHost, public FrameEnvironment {
 public:
  SceneTestHost(int width, int height) : width_(width), height_(height) {}
  ~SceneTestHost() override { releaseRun(); }

  void attach(RenderShell* shell) override {
    app_ = shell;
    environment_.setHooks(shell);
  }
  FrameEnvironment& environment() override { return *this; }
  bool createWindow(const std::string&) override {
    if (!initVideo()) return false;
    window_ = std::make_unique<RenderWindow>(title_, 0, 0, width_ + kFrameLeft + kFrameRight,
                                             height_ + kFrameTop + kFrameBottom);
    return window_->valid();
  }
  void showWindow() override {}
  void destroyWindow() override {}
  void postQuit(int) override {}
  void setCursorVisible(bool) override {}
  void reshowMinimized() override {}
  void raiseWindow() override {}
  std::uint64_t windowId() const override { return 1; }
  void setFrameTimer(bool, std::uint32_t) override {}
  void showMessage(const std::string&, bool) override {}
  bool nextMessage(WindowMessage&, bool, bool& quit, int&) override {
    quit = true;
    return false;
  }
  void postMessage(const WindowMessage&) override {}
  // The RGB rasterizer's device in the window, without enumerating the machine's.
  EnvironmentOutcome startRun(const EnvironmentRequest& request) override {
    record_.guid = kRgbDeviceGuid;
    record_.windowed = true;
    environment_.setFullScreen(false);
    Status s = environment_.createEnvironment(window_.get(), nullptr, &record_, nullptr, kOptionDevice | kOptionZBuffer);
    if (s < 0) return {s, request.screen};
    started_ = true;
    s = app_->createDeviceResources(environment_);
    if (s < 0) {
      app_->releaseDeviceResources();
      releaseRun();
    }
    return {s, request.screen};
  }
  EnvironmentOutcome rebuildEnvironment(const EnvironmentRequest& request) override {
    return environment_.rebuildEnvironment(request);
  }
  EnvironmentOutcome toggleFullScreen(const EnvironmentRequest& request) override { return {S_OK, request.screen}; }
  bool fullScreenSwitchPossible() const override { return true; }
  void releaseRun() override {
    if (!started_) return;
    started_ = false;
    environment_.releaseEnvironment();
  }
  bool running() const override { return started_; }
  DisplayEnvironment& display() { return environment_; }
  bool fullScreen() const override { return false; }
  bool deviceWindowed() const override { return true; }
  Status testCooperativeLevel() override { return S_OK; }
  void setWindowOrigin(std::int32_t, std::int32_t) override {}
  void paintFromBackBuffer() override {}
  void flipToDesktop() override {}
  // The picture stays in the back buffer unless presenting is asked for.
  Status presentFrame() override { return present ? environment_.presentFrame() : S_OK; }
  void setViewTransform(const std::array<float, 16>& view) override {
    RenderMatrix matrix;
    for (int i = 0; i < 16; ++i) matrix.m[i / 4][i % 4] = view[std::size_t(i)];
    environment_.device().setTransform(TransformState::View, matrix);
  }
  void drawText(std::int32_t x, std::int32_t y, const std::string& text, std::uint32_t colour, bool nameFont) override {
    if (drawTexts) texts_.draw(x, y, text, colour, nameFont);
  }
  void measureText(const std::string& text, bool nameFont, std::int32_t& w, std::int32_t& h) override {
    w = h = 0;
    if (drawTexts) texts_.measure(text, nameFont, w, h);
  }
  void flushText() override {
    if (drawTexts) texts_.flush(environment_.renderTarget());
  }
  RenderSize renderSize() const override { return {width_, height_, 32}; }
  std::string deviceName() const override { return "RGB Emulation"; }

  bool present = false;
  // The texts over the frame, as a run draws them; the picture tests look
  // at the scene alone.
  bool drawTexts = false;

 private:
  int width_, height_;
  std::string title_ = "scene test";
  std::unique_ptr<RenderWindow> window_;
  DisplayEnvironment environment_;
  DeviceRecord record_;
  RenderShell* app_ = nullptr;
  bool started_ = false;
  FrameTexts texts_;
};

}  // namespace wavenel::test
