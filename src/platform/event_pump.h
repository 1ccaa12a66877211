#pragma once
// The window's message queue: SDL events become the shell's message
// records here; keys that match the accelerator table become commands.
// A frame timer on its own thread sends timer messages and waits until
// each has been handled, so frames are drawn on the window's thread, one
// at a time.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/accelerators.h"
#include "platform/window_message.h"

union SDL_Event;

namespace wavenel {

// Virtual-key number of an SDL key code, or 0 when the key has none.
std::uint32_t virtualKeyOf(std::int32_t sdlKey);
// The records for one SDL event (with the accelerators applied), if it is
// one the shell handles. windowId 0 accepts events of any window.
std::vector<WindowMessage> translateEvent(const SDL_Event& event, std::uint32_t windowId,
                                          const std::vector<Accelerator>& accelerators);

// The pointer over our windows.
void showPointer(bool visible);
// Brings an SDL window (by id) to the front and gives it the focus.
void raiseWindowById(std::uint32_t windowId);
// The X11 window behind an SDL window (by id), or 0.
std::uintptr_t nativeWindowOf(std::uint32_t windowId);

class EventPump {
 public:
  EventPump();
  ~EventPump();
  EventPump(const EventPump&) = delete;
  EventPump& operator=(const EventPump&) = delete;

  void setWindow(std::uint32_t windowId) { windowId_ = windowId; }
  void setAccelerators(std::vector<Accelerator> table) { accelerators_ = std::move(table); }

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
  void timerLoop(std::uint32_t periodMs);
  bool takePosted(WindowMessage& message);
  bool takeEvent(const SDL_Event& event, WindowMessage& message);
  void acknowledgeTimer();

  std::uint32_t windowId_ = 0;
  std::vector<Accelerator> accelerators_;
  std::mutex mutex_;
  std::deque<WindowMessage> posted_;
  std::optional<int> quit_;
  std::thread timer_;
  std::condition_variable timerHandled_;
  bool stopTimer_ = false;
  bool tickInFlight_ = false;  // sent and not yet handled
  bool timerPending_ = false;  // taken by the window's thread, being handled
  std::uint32_t wakeEvent_ = 0;
};

}  // namespace wavenel
