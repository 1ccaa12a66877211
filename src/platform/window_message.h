#pragma once
// The shell's own message records. The window layer turns its events into
// these at the edge, so the shell's message handling can be driven by
// feeding records.

#include <cstdint>

namespace wavenel {

enum class MessageKind : std::uint16_t {
  Create,
  Destroy,
  Move,         // x, y: the client area's new screen position
  Size,         // param: SizeKind; x, y: the new client width and height
  Activate,     // param: ActivateKind
  ActivateApp,  // param: 1 activating, 0 deactivating
  Paint,
  Close,
  SetCursor,
  ContextMenu,
  KeyDown,      // param: virtual key
  SysKeyDown,   // param: virtual key (with Alt)
  Char,         // param: the character typed
  LButtonDown,  // x, y: pointer position
  LButtonUp,
  RButtonDown,
  MButtonDown,
  MouseMove,    // x, y: pointer position
  Command,      // param: command id
  SysCommand,   // param: SysCommandKind
  Timer,        // param: timer id
  Show,         // another start asks the window to come up
};

enum class SizeKind : std::uint32_t { Restored = 0, Minimized = 1, Maximized = 2, MaxShow = 3, MaxHide = 4 };
enum class ActivateKind : std::uint32_t { Inactive = 0, Active = 1, ClickActive = 2 };
enum class SysCommandKind : std::uint32_t { Minimize, Close, ScreenSave, MonitorPower, Other };

inline constexpr std::uint32_t kKeyControl = 17;  // the Ctrl key alone
inline constexpr std::uint32_t kFrameTimerId = 10;

struct WindowMessage {
  MessageKind kind = MessageKind::Paint;
  std::uint32_t param = 0;
  std::int32_t x = 0, y = 0;
  // Set by the window layer for messages that carry a pointer position.
  bool hasPosition = false;
  // A key held down repeats its key or command message with this set.
  bool repeat = false;
};

}  // namespace wavenel
