#include "platform/event_pump.h"
#include "platform/frame_timer.h"
#include "platform/sdl/cover_windows.h"
#include "platform/sdl/sdl_events.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace wavenel {
namespace {

struct KeyPair {
  SDL_Keycode sdl;
  std::uint32_t vk;
};

// Keys without a letter or digit, and their virtual-key numbers.
constexpr KeyPair kKeys[] = {
    {SDLK_BACKSPACE, 0x08}, {SDLK_TAB, 0x09},     {SDLK_RETURN, 0x0D},  {SDLK_ESCAPE, 0x1B},
    {SDLK_SPACE, 0x20},     {SDLK_PAGEUP, 0x21},  {SDLK_PAGEDOWN, 0x22}, {SDLK_END, 0x23},
    {SDLK_HOME, 0x24},      {SDLK_LEFT, 0x25},    {SDLK_UP, 0x26},      {SDLK_RIGHT, 0x27},
    {SDLK_DOWN, 0x28},      {SDLK_INSERT, 0x2D},  {SDLK_DELETE, 0x2E},  {SDLK_LCTRL, 0x11},
    {SDLK_RCTRL, 0x11},     {SDLK_LSHIFT, 0x10},  {SDLK_RSHIFT, 0x10},  {SDLK_LALT, 0x12},
    {SDLK_RALT, 0x12},      {SDLK_F1, 0x70},      {SDLK_F2, 0x71},      {SDLK_F3, 0x72},
    {SDLK_F4, 0x73},        {SDLK_F5, 0x74},      {SDLK_F6, 0x75},      {SDLK_F7, 0x76},
    {SDLK_F8, 0x77},        {SDLK_F9, 0x78},      {SDLK_F10, 0x79},     {SDLK_F11, 0x7A},
    {SDLK_F12, 0x7B},
};

std::uint16_t modifierFlags(std::uint16_t mod) {
  std::uint16_t flags = 0;
  if (mod & KMOD_SHIFT) flags |= Accelerator::kShift;
  if (mod & KMOD_CTRL) flags |= Accelerator::kControl;
  if (mod & KMOD_ALT) flags |= Accelerator::kAlt;
  return flags;
}

WindowMessage at(MessageKind kind, std::int32_t x, std::int32_t y, std::uint32_t param = 0) {
  return WindowMessage{kind, param, x, y, true};
}

std::vector<WindowMessage> translateKey(const SDL_KeyboardEvent& key, const std::vector<Accelerator>& table) {
  const std::uint32_t vk = virtualKeyOf(key.keysym.sym);
  const std::uint16_t mods = modifierFlags(key.keysym.mod);
  if (vk) {
    if (auto command = findVirtualKeyCommand(table, static_cast<std::uint16_t>(vk), mods))
      return {WindowMessage{MessageKind::Command, *command}};
  }
  // Punctuation keys match the table's character entries.
  const SDL_Keycode sym = key.keysym.sym;
  if (sym > 0x20 && sym < 0x7F && !vk && !(mods & (Accelerator::kControl | Accelerator::kAlt))) {
    if (auto command = findCharacterCommand(table, static_cast<char>(sym)))
      return {WindowMessage{MessageKind::Command, *command}};
  }
  const bool alt = mods & Accelerator::kAlt;
  return {WindowMessage{alt ? MessageKind::SysKeyDown : MessageKind::KeyDown, vk ? vk : static_cast<std::uint32_t>(sym)}};
}

std::vector<WindowMessage> translateWindowEvent(const SDL_WindowEvent& w) {
  switch (w.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      return {{MessageKind::ActivateApp, 1}, {MessageKind::Activate, static_cast<std::uint32_t>(ActivateKind::Active)}};
    case SDL_WINDOWEVENT_FOCUS_LOST:
      return {{MessageKind::Activate, static_cast<std::uint32_t>(ActivateKind::Inactive)}, {MessageKind::ActivateApp, 0}};
    case SDL_WINDOWEVENT_MINIMIZED:
      return {{MessageKind::Size, static_cast<std::uint32_t>(SizeKind::Minimized)}};
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      return {{MessageKind::Size, static_cast<std::uint32_t>(SizeKind::Restored)}};
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      return {{MessageKind::Size, static_cast<std::uint32_t>(SizeKind::Restored), w.data1, w.data2}};
    case SDL_WINDOWEVENT_MOVED:
      return {{MessageKind::Move, 0, w.data1, w.data2}};
    case SDL_WINDOWEVENT_EXPOSED:
      return {{MessageKind::Paint}};
    case SDL_WINDOWEVENT_CLOSE:
      return {{MessageKind::SysCommand, static_cast<std::uint32_t>(SysCommandKind::Close)}};
    default:
      return {};
  }
}

std::uint32_t eventWindow(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
      return e.key.windowID;
    case SDL_MOUSEMOTION:
      return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return e.button.windowID;
    case SDL_WINDOWEVENT:
      return e.window.windowID;
    default:
      return 0;
  }
}

// Periods on the steady clock; a period that ends late starts the next
// from then (no catching up).
class SteadyPeriod final : public FrameTimer::Period {
 public:
  explicit SteadyPeriod(std::uint32_t periodMs) : period_(periodMs), due_(Clock::now() + period_) {}

  void wait() override {
    std::unique_lock<std::mutex> lock(mutex_);
    if (woken_.wait_until(lock, due_, [this] { return interrupted_; })) return;
    due_ += period_;
    if (Clock::now() > due_) due_ = Clock::now() + period_;
  }

  void interrupt() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      interrupted_ = true;
    }
    woken_.notify_all();
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::chrono::milliseconds period_;
  Clock::time_point due_;
  std::mutex mutex_;
  std::condition_variable woken_;
  bool interrupted_ = false;
};

}  // namespace

std::uint32_t virtualKeyOf(std::int32_t sdlKey) {
  if (sdlKey >= 'a' && sdlKey <= 'z') return static_cast<std::uint32_t>(sdlKey - 'a' + 'A');
  if (sdlKey >= '0' && sdlKey <= '9') return static_cast<std::uint32_t>(sdlKey);
  for (const KeyPair& k : kKeys)
    if (k.sdl == sdlKey) return k.vk;
  return 0;
}

std::vector<WindowMessage> translateEvent(const SDL_Event& e, std::uint32_t windowId,
                                          const std::vector<Accelerator>& table) {
  const std::uint32_t from = eventWindow(e);
  if (windowId && from && from != windowId) return {};
  switch (e.type) {
    case SDL_QUIT:
      return {{MessageKind::SysCommand, static_cast<std::uint32_t>(SysCommandKind::Close)}};
    case SDL_KEYDOWN:
    {
      std::vector<WindowMessage> messages = translateKey(e.key, table);
      for (WindowMessage& m : messages) m.repeat = e.key.repeat != 0;
      return messages;
    }
    case SDL_MOUSEMOTION:
      return {at(MessageKind::MouseMove, e.motion.x, e.motion.y)};
    case SDL_MOUSEBUTTONDOWN: {
      MessageKind kind = e.button.button == SDL_BUTTON_LEFT    ? MessageKind::LButtonDown
                         : e.button.button == SDL_BUTTON_RIGHT ? MessageKind::RButtonDown
                                                               : MessageKind::MButtonDown;
      return {at(kind, e.button.x, e.button.y)};
    }
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) return {at(MessageKind::LButtonUp, e.button.x, e.button.y)};
      return {};
    case SDL_WINDOWEVENT:
      return translateWindowEvent(e.window);
    default:
      return {};
  }
}

void showPointer(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void raiseWindowById(std::uint32_t windowId) {
  if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
    SDL_RestoreWindow(w);
    SDL_RaiseWindow(w);
    // Without a window manager nobody else hands the keyboard back.
    SDL_SetWindowInputFocus(w);
  }
}

std::uintptr_t nativeWindowOf(std::uint32_t windowId) {
  SDL_Window* w = SDL_GetWindowFromID(windowId);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!w || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return static_cast<std::uintptr_t>(info.info.x11.window);
}

// The queue, the quit request and the frame timer.
struct EventPump::State {
  std::uint32_t windowId = 0;
  std::vector<Accelerator> accelerators;
  std::mutex mutex;
  std::deque<WindowMessage> posted;
  std::optional<int> quit;
  FrameTimer timer;
  std::uint32_t wakeEvent = SDL_RegisterEvents(1);

  bool takePosted(WindowMessage& message) {
    std::lock_guard<std::mutex> lock(mutex);
    if (posted.empty()) return false;
    message = posted.front();
    posted.pop_front();
    return true;
  }

  // The records of an event, a cover's taken as the scene window's.
  std::vector<WindowMessage> translate(const SDL_Event& e) {
    CoverWindows* covers = coversOf(windowId);
    if (!covers) return translateEvent(e, windowId, accelerators);
    const std::optional<SDL_Event> scene = covers->forScene(e);
    return scene ? translateEvent(*scene, windowId, accelerators) : std::vector<WindowMessage>{};
  }

  bool takeEvent(const SDL_Event& e, WindowMessage& message) {
    if (e.type == wakeEvent) {
      // The covers are painted once the scene's context exists.
      if (CoverWindows* covers = coversOf(windowId)) covers->paint();
      return false;
    }
    std::vector<WindowMessage> messages = translate(e);
    if (messages.empty()) return false;
    std::lock_guard<std::mutex> lock(mutex);
    for (std::size_t i = messages.size(); i-- > 1;) posted.push_front(messages[i]);
    message = messages.front();
    return true;
  }
};

EventPump::EventPump() : state_(std::make_unique<State>()) {}

EventPump::~EventPump() { setFrameTimer(0); }

void EventPump::setWindow(std::uint32_t windowId) { state_->windowId = windowId; }

void EventPump::setAccelerators(std::vector<Accelerator> table) { state_->accelerators = std::move(table); }

// SDL hands on no system commands: minimising and blanking go through the
// shell's other messages there.
void EventPump::setSystemCommandAnswer(std::function<bool(SysCommandKind)>) {}

void EventPump::post(const WindowMessage& message) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->posted.push_back(message);
  }
  SDL_Event wake{};
  wake.type = state_->wakeEvent;
  SDL_PushEvent(&wake);
}

void EventPump::postQuit(int code) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->quit = code;
}

// What the window system has comes before the program's own posted
// messages: a frame tick is waiting again by the time a slow frame ends,
// and taken first it would hold back every key, close request and signal.
bool EventPump::next(WindowMessage& message, bool wait, bool& quit, int& quitCode) {
  State& s = *state_;
  s.timer.acknowledge();
  SDL_Event e;
  while (SDL_PollEvent(&e))
    if (s.takeEvent(e, message)) return true;
  for (;;) {
    if (s.takePosted(message)) {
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
    if (SDL_WaitEventTimeout(&e, 100) && s.takeEvent(e, message)) return true;
  }
}

std::vector<WindowMessage> EventPump::takeWaiting() {
  std::vector<WindowMessage> waiting;
  // One pump reads all the window system has; polling alone may stop at
  // the mark of an earlier pump.
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    if (e.type == state_->wakeEvent) continue;
    std::vector<WindowMessage> messages = state_->translate(e);
    waiting.insert(waiting.end(), messages.begin(), messages.end());
  }
  return waiting;
}

void EventPump::setFrameTimer(std::uint32_t periodMs) {
  state_->timer.stop();
  if (periodMs)
    state_->timer.start(std::make_unique<SteadyPeriod>(periodMs),
                        [this] { post(WindowMessage{MessageKind::Timer, kFrameTimerId}); });
}

}  // namespace wavenel
