#pragma once
// The window's message queue: the window system's events become the
// shell's message records here; keys that match the accelerator table
// become commands.
// A frame timer on its own thread sends timer messages and waits until
// each has been handled, so frames are drawn on the window's thread, one
// at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/accelerators.h"
#include "platform/window_message.h"

namespace wavenel {

// The pointer over our windows.
void showPointer(bool visible);
// Brings a window (by id) to the front and gives it the focus.
void raiseWindowById(std::uint32_t windowId);
// The window system's own handle of a window (by id), or 0.
std::uintptr_t nativeWindowOf(std::uint32_t windowId);

class EventPump {
 public:
  EventPump();
  ~EventPump();
  EventPump(const EventPump&) = delete;
  EventPump& operator=(const EventPump&) = delete;

  void setWindow(std::uint32_t windowId);
  void setAccelerators(std::vector<Accelerator> table);
  // Whether the window system may carry out a system command (minimise,
  // start the screen saver, power the monitor down) that came to the
  // window; asked on the window's thread as it comes, while its record
  // goes to the queue. Without an answer the system acts.
  void setSystemCommandAnswer(std::function<bool(SysCommandKind)> answer);

  // The next message; with wait, blocks until one comes. quit is set once
  // postQuit was called and the queue is empty.
  bool next(WindowMessage& message, bool wait, bool& quit, int& quitCode);
  // The window system's events that are waiting now, as records (what
  // reached the window while a dialog ran its own loop); the program's own
  // posted messages stay queued.
  std::vector<WindowMessage> takeWaiting();
  // Thread-safe: queues a message for the window's thread.
  void post(const WindowMessage& message);
  void postQuit(int code);

  // A periodic timer of periodMs that sends timer 10 and waits for it to be
  // handled (ticks that come during a frame wait). Stops when period is 0.
  void setFrameTimer(std::uint32_t periodMs);

 private:
  struct State;  // the queue, the quit request and the timer's handshake
  std::unique_ptr<State> state_;
};

}  // namespace wavenel
