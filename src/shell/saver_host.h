#pragma once
// The real window and 3D environment of a saver run: an SDL window with
// its message queue, the display environment, and the text layer over
// the frame.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/display_environment.h"
#include "platform/event_pump.h"
#include "platform/render_window.h"
#include "shell/command_line.h"
#include "shell/frame_texts.h"
#include "shell/shell_host.h"

namespace wavenel {

class RenderShell;

class SaverHost final : public ShellHost {
 public:
  explicit SaverHost(const CommandLine& line);
  ~SaverHost() override;

  void attach(RenderShell* shell) override;
  DisplayEnvironment& environment() override { return environment_; }
  // Hidden windows for headless runs (the snapshot), with a client area of
  // width x height pixels.
  void setHidden(bool hidden, int width, int height) {
    hidden_ = hidden;
    clientWidth_ = width;
    clientHeight_ = height;
  }

  // ShellHost.
  bool createWindow(const std::string& title) override;
  void showWindow() override;
  void destroyWindow() override;
  void postQuit(int code) override { pump_.postQuit(code); }
  void setCursorVisible(bool visible) override;
  void reshowMinimized() override;
  void raiseWindow() override;
  std::uint64_t windowId() const override;
  std::uintptr_t nativeWindow() const override;
  void setFrameTimer(bool running, std::uint32_t periodMs) override;
  void allowScreenBlanking(bool allow) override { wavenel::allowScreenBlanking(allow); }
  void showMessage(const std::string& text, bool error) override;
  bool nextMessage(WindowMessage& m, bool wait, bool& quit, int& quitCode) override;
  void postMessage(const WindowMessage& m) override { pump_.post(m); }
  std::vector<WindowMessage> takeWaitingMessages() override;
  void drawText(std::int32_t x, std::int32_t y, const std::string& text, std::uint32_t colour,
                bool nameFont) override;
  void measureText(const std::string& text, bool nameFont, std::int32_t& w, std::int32_t& h) override;
  void flushText() override { texts_.flush(environment_.renderTarget()); }

 private:
  bool video_;  // SDL's video is started before anything else is made
  CommandLine line_;
  std::string title_;
  RenderShell* shell_ = nullptr;
  std::optional<RenderWindow> window_;
  EventPump pump_;
  DisplayEnvironment environment_;
  bool hidden_ = false;
  int clientWidth_ = 0, clientHeight_ = 0;
  std::chrono::steady_clock::time_point nextParentCheck_{};
  bool parentGone_ = false;
  FrameTexts texts_;
};

}  // namespace wavenel
