#pragma once
// A window and environment stand-in that records what the shell asks of
// both, so message handling can be driven by feeding records.

#include <deque>
#include <string>
#include <vector>

#include "shell/shell_host.h"

namespace wavenel::test {

class RecordingHost : public ShellHost, public FrameEnvironment {
 public:
  bool isFullScreen = true;
  bool windowed = false;
  bool started = true;  // the environment runs
  int destroyed = 0, rebuilds = 0, presents = 0, flips = 0, raises = 0, reshows = 0;
  std::vector<std::string> texts;  // "x,y,colour:text"
  std::deque<WindowMessage> queue;
  int idlePolls = 0;
  std::uint32_t timerPeriod = 0;  // 0: the frame timer is stopped
  std::int32_t width = 640, height = 480;
  int charWidth = 10, lineHeight = 16;
  // The full-screen switch: whether the desktop allows it, whether it fails
  // for good, the calls and the last request.
  bool switchPossible = true, switchFails = false;
  int switches = 0;
  EnvironmentRequest lastRequest;
  std::vector<std::string> messages;  // the message boxes shown

  FrameEnvironment& environment() override { return *this; }
  bool createWindow(const std::string&) override { return true; }
  void showWindow() override {}
  void destroyWindow() override { ++destroyed; }
  void postQuit(int) override {}
  void setCursorVisible(bool) override {}
  void reshowMinimized() override { ++reshows; }
  void raiseWindow() override { ++raises; }
  std::uint64_t windowId() const override { return 7; }
  void setFrameTimer(bool running, std::uint32_t periodMs) override { timerPeriod = running ? periodMs : 0; }
  void showMessage(const std::string& text, bool) override { messages.push_back(text); }
  bool nextMessage(WindowMessage& m, bool wait, bool& quit, int&) override {
    if (queue.empty()) {
      // A poll finds the queue empty idlePolls times; a wait would wait forever.
      quit = wait || idlePolls == 0;
      if (!quit) --idlePolls;
      return false;
    }
    m = queue.front();
    queue.pop_front();
    return true;
  }
  void postMessage(const WindowMessage& m) override { queue.push_back(m); }
  EnvironmentOutcome startRun(const EnvironmentRequest& request) override { return {S_OK, request.screen}; }
  EnvironmentOutcome rebuildEnvironment(const EnvironmentRequest& request) override {
    ++rebuilds;
    return {S_OK, request.screen};
  }
  EnvironmentOutcome toggleFullScreen(const EnvironmentRequest& request) override {
    ++switches;
    lastRequest = request;
    if (switchFails) return {E_FAIL, request.screen, true};
    return {S_OK, request.screen, false, false, true};
  }
  bool fullScreenSwitchPossible() const override { return switchPossible; }
  void releaseRun() override { started = false; }
  bool running() const override { return started; }
  bool fullScreen() const override { return isFullScreen; }
  bool deviceWindowed() const override { return windowed; }
  Status testCooperativeLevel() override { return S_OK; }
  void setWindowOrigin(std::int32_t, std::int32_t) override {}
  void paintFromBackBuffer() override {}
  void flipToDesktop() override { ++flips; }
  Status presentFrame() override {
    ++presents;
    return S_OK;
  }
  void setViewTransform(const std::array<float, 16>&) override {}
  void drawText(std::int32_t x, std::int32_t y, const std::string& text, std::uint32_t colour, bool) override {
    texts.push_back(std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(colour) + ":" + text);
  }
  void measureText(const std::string& text, bool, std::int32_t& w, std::int32_t& h) override {
    w = static_cast<std::int32_t>(text.size()) * charWidth;
    h = lineHeight;
  }
  RenderSize renderSize() const override { return {width, height, 32}; }
  std::string deviceName() const override { return "RGB Emulation"; }
};

}  // namespace wavenel::test
