#pragma once
// What only the host of a run can do for the shell: the window, its
// events, the frame timer and the text over the frame; and it owns the 3D
// environment the shell drives. The saver run gives it the real window and
// environment; tests give it a recorder.

#include <cstdint>
#include <string>
#include <vector>

#include "display/frame_environment.h"
#include "platform/window_message.h"

namespace wavenel {

class RenderShell;

class ShellHost {
 public:
  virtual ~ShellHost() = default;

  // The application: the window's creation is told to it, and the
  // environment calls its scene hooks.
  virtual void attach(RenderShell*) {}
  // The 3D environment in the host's window.
  virtual FrameEnvironment& environment() = 0;

  // The window.
  virtual bool createWindow(const std::string& title) = 0;
  virtual void showWindow() = 0;
  virtual void destroyWindow() = 0;           // the window goes; the loop ends
  virtual void postQuit(int code) = 0;
  virtual void setCursorVisible(bool visible) = 0;
  virtual void reshowMinimized() = 0;         // hide, show and repaint after a minimise
  virtual void raiseWindow() = 0;             // bring up and focus (another start asked)
  virtual std::uint64_t windowId() const = 0;
  // The window system's own id of the window (X11), 0 when there is none.
  virtual std::uintptr_t nativeWindow() const { return 0; }
  virtual void setFrameTimer(bool running, std::uint32_t periodMs) = 0;
  // Lets the display blank and power down while the saver runs, or keeps it on.
  virtual void allowScreenBlanking(bool) {}
  virtual void showMessage(const std::string& text, bool error) = 0;
  // The next message; waits for one when wait is set, else returns false
  // at once when there is none. quit is set when the loop must end.
  virtual bool nextMessage(WindowMessage& message, bool wait, bool& quit, int& quitCode) = 0;
  // Thread-safe: queues a message for the window's thread.
  virtual void postMessage(const WindowMessage& message) = 0;
  // The window system's messages waiting now, taken out of the queue.
  virtual std::vector<WindowMessage> takeWaitingMessages() { return {}; }

  // Text over the frame, into the back buffer (white text gets a shadow).
  virtual void drawText(std::int32_t x, std::int32_t y, const std::string& text, std::uint32_t colour,
                        bool nameFont) = 0;
  virtual void measureText(const std::string& text, bool nameFont, std::int32_t& width, std::int32_t& height) = 0;
  // Blends the lines drawn into the frame, before it is presented.
  virtual void flushText() {}
};

}  // namespace wavenel
