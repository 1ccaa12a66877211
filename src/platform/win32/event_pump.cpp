#include "platform/event_pump.h"

#include <windows.h>
#include <mmsystem.h>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/frame_timer.h"
#include "platform/win32/window_id.h"
#include "platform/win32/window_messages.h"

namespace wavenel {
namespace {

constexpr wchar_t kPumpProperty[] = L"Wavenel.EventPump";

// A kernel event, closed with its owner.
class KernelEvent {
 public:
  explicit KernelEvent(bool manualReset) : handle_(CreateEventW(nullptr, manualReset, FALSE, nullptr)) {}
  ~KernelEvent() {
    if (handle_) CloseHandle(handle_);
  }
  KernelEvent(const KernelEvent&) = delete;
  KernelEvent& operator=(const KernelEvent&) = delete;
  HANDLE handle() const { return handle_; }
  void set() const { SetEvent(handle_); }

 private:
  HANDLE handle_;
};

// A periodic waitable timer: the frame timer where the multimedia timer
// cannot be had. Like the event, it is signalled once per period and
// taken by one wait.
class PeriodicTimer {
 public:
  explicit PeriodicTimer(std::uint32_t periodMs) : handle_(CreateWaitableTimerW(nullptr, FALSE, nullptr)) {
    LARGE_INTEGER due;
    due.QuadPart = -10000LL * periodMs;  // relative, in 100 ns
    if (handle_ && !SetWaitableTimer(handle_, &due, static_cast<LONG>(periodMs), nullptr, nullptr, FALSE)) {
      CloseHandle(handle_);
      handle_ = nullptr;
    }
  }
  ~PeriodicTimer() {
    if (handle_) CloseHandle(handle_);
  }
  PeriodicTimer(const PeriodicTimer&) = delete;
  PeriodicTimer& operator=(const PeriodicTimer&) = delete;
  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_;
};

// The frame timer's periods: the multimedia timer sets tick each period,
// or, where it cannot be had, the waitable timer is signalled. Ticks that
// come while one is being handled set them again: they wait as one, and
// none are caught up.
class MultimediaPeriod final : public FrameTimer::Period {
 public:
  explicit MultimediaPeriod(std::uint32_t periodMs)
      : timer_(timeSetEvent(periodMs, 1, reinterpret_cast<LPTIMECALLBACK>(tick_.handle()), 0,
                            TIME_PERIODIC | TIME_CALLBACK_EVENT_SET)) {
    if (!timer_) fallback_.emplace(periodMs);
  }
  ~MultimediaPeriod() override {
    if (timer_) timeKillEvent(timer_);
  }
  MultimediaPeriod(const MultimediaPeriod&) = delete;
  MultimediaPeriod& operator=(const MultimediaPeriod&) = delete;

  bool running() const { return timer_ || fallback_->handle(); }

  // The interruption sets tick, which the fallback's wait also watches.
  void wait() override {
    const HANDLE sources[2] = {tick_.handle(), fallback_ ? fallback_->handle() : nullptr};
    WaitForMultipleObjects(fallback_ ? 2 : 1, sources, FALSE, INFINITE);
  }
  void interrupt() override { tick_.set(); }

 private:
  KernelEvent tick_{false};
  UINT timer_;
  std::optional<PeriodicTimer> fallback_;  // when there is no multimedia timer
};

}  // namespace

void showPointer(bool visible) {
  // The system counts shows and hides; the caller means the state itself.
  for (int step = 0; step < 64; ++step)
    if (visible ? ShowCursor(TRUE) >= 0 : ShowCursor(FALSE) < 0) break;
}

void raiseWindowById(std::uint32_t windowId) {
  const HWND window = win32::windowOfId(windowId);
  if (!windowId || !IsWindow(window)) return;
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  BringWindowToTop(window);
  SetForegroundWindow(window);
  if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) SetFocus(window);
}

std::uintptr_t nativeWindowOf(std::uint32_t windowId) {
  const HWND window = win32::windowOfId(windowId);
  return windowId && IsWindow(window) ? reinterpret_cast<std::uintptr_t>(window) : 0;
}

// The queues, the quit request and the frame timer. The
// window's procedure is ours while the pump has the window (the messages
// Windows sends, such as size and activation, never pass the queue the
// message loop reads).
struct EventPump::State {
  HWND window = nullptr;
  WNDPROC previous = nullptr;
  std::vector<Accelerator> accelerators;
  std::function<bool(SysCommandKind)> systemCommandAnswer;
  std::mutex mutex;
  std::deque<WindowMessage> fromSystem;  // what reached the window's procedure
  std::deque<WindowMessage> posted;      // the program's own
  std::optional<int> quit;
  KernelEvent wake{false};
  FrameTimer timer;

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  void attach(HWND to) {
    if (to == window) return;
    detach();
    if (!to || !IsWindow(to) || GetWindowThreadProcessId(to, nullptr) != GetCurrentThreadId()) return;
    window = to;
    SetPropW(window, kPumpProperty, this);
    previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&State::procedure)));
  }

  void detach() {
    if (!window) return;
    if (IsWindow(window)) {
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
      RemovePropW(window, kPumpProperty);
    }
    window = nullptr;
    previous = nullptr;
  }

  void queue(std::vector<WindowMessage> messages) {
    std::lock_guard<std::mutex> lock(mutex);
    fromSystem.insert(fromSystem.end(), messages.begin(), messages.end());
  }

  bool take(std::deque<WindowMessage>& from, WindowMessage& message) {
    std::lock_guard<std::mutex> lock(mutex);
    if (from.empty()) return false;
    message = from.front();
    from.pop_front();
    return true;
  }

  // Hands what the thread's queue holds to the windows' procedures.
  void dispatchWaiting() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      // The system's quit message is a quit request like the program's.
      if (m.message == WM_QUIT) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!quit) quit = static_cast<int>(m.wParam);
        continue;
      }
      DispatchMessageW(&m);
    }
  }
};

LRESULT CALLBACK EventPump::State::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = static_cast<State*>(GetPropW(window, kPumpProperty));
  if (!state) return DefWindowProcW(window, message, wParam, lParam);
  return state->handle(window, message, wParam, lParam);
}

LRESULT EventPump::State::handle(HWND from, UINT message, WPARAM wParam, LPARAM lParam) {
  const WNDPROC next = previous;
  std::vector<WindowMessage> records =
      win32::translateWindowMessage(message, wParam, lParam, win32::heldModifiers(), accelerators);
  // A top-level window is destroyed only by its own program, which knows;
  // a child (the preview inside another program's window) goes with its
  // parent, and that ends the run.
  if (message == WM_DESTROY && (GetWindowLongW(from, GWL_STYLE) & WS_CHILD))
    records.push_back(WindowMessage{MessageKind::Destroy});
  if (message == WM_NCDESTROY) detach();
  const bool command = !records.empty() && records.front().kind == MessageKind::Command;
  const bool close = message == WM_CLOSE;
  // The shell says at once whether the system may go on with a system
  // command; what the command means to the run it sees from the record.
  const bool refused = message == WM_SYSCOMMAND && !records.empty() && systemCommandAnswer &&
                       !systemCommandAnswer(static_cast<SysCommandKind>(records.front().param));
  if (!records.empty()) {
    queue(std::move(records));
    wake.set();
  }
  // An accelerator's key, like a close request, is the shell's alone.
  if ((command && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)) || close || refused) return 0;
  return next ? CallWindowProcW(next, from, message, wParam, lParam) : DefWindowProcW(from, message, wParam, lParam);
}

EventPump::EventPump() : state_(std::make_unique<State>()) {
  // Makes the thread's message queue, so that posts to it are kept.
  MSG m;
  PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
}

EventPump::~EventPump() {
  setFrameTimer(0);
  state_->detach();
}

void EventPump::setWindow(std::uint32_t windowId) { state_->attach(windowId ? win32::windowOfId(windowId) : nullptr); }

void EventPump::setAccelerators(std::vector<Accelerator> table) { state_->accelerators = std::move(table); }

void EventPump::setSystemCommandAnswer(std::function<bool(SysCommandKind)> answer) {
  state_->systemCommandAnswer = std::move(answer);
}

void EventPump::post(const WindowMessage& message) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->posted.push_back(message);
  }
  state_->wake.set();
}

void EventPump::postQuit(int code) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->quit = code;
  }
  state_->wake.set();
}

// What the window system has comes before the program's own posted
// messages: a frame tick is waiting again by the time a slow frame ends,
// and taken first it would hold back every key, close request and signal.
bool EventPump::next(WindowMessage& message, bool wait, bool& quit, int& quitCode) {
  State& s = *state_;
  s.timer.acknowledge();
  for (;;) {
    s.dispatchWaiting();
    if (s.take(s.fromSystem, message)) return true;
    if (s.take(s.posted, message)) {
      if (message.kind == MessageKind::Timer) s.timer.tickTaken();
      return true;
    }
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      if (s.quit) {
        quit = true;
        quitCode = *s.quit;
        return false;
      }
    }
    if (!wait) return false;
    const HANDLE wake = s.wake.handle();
    MsgWaitForMultipleObjectsEx(1, &wake, 100, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

std::vector<WindowMessage> EventPump::takeWaiting() {
  state_->dispatchWaiting();
  std::lock_guard<std::mutex> lock(state_->mutex);
  std::vector<WindowMessage> waiting(state_->fromSystem.begin(), state_->fromSystem.end());
  state_->fromSystem.clear();
  return waiting;
}

void EventPump::setFrameTimer(std::uint32_t periodMs) {
  state_->timer.stop();
  if (!periodMs) return;
  auto period = std::make_unique<MultimediaPeriod>(periodMs);
  if (period->running())
    state_->timer.start(std::move(period), [this] { post(WindowMessage{MessageKind::Timer, kFrameTimerId}); });
}

}  // namespace wavenel
