#include "platform/win32/window_messages.h"

#include <optional>

namespace wavenel::win32 {
namespace {

constexpr std::uint16_t kModifiers = Accelerator::kShift | Accelerator::kControl | Accelerator::kAlt;

std::int32_t lowSigned(LPARAM value) { return static_cast<std::int16_t>(value & 0xFFFF); }
std::int32_t highSigned(LPARAM value) { return static_cast<std::int16_t>((value >> 16) & 0xFFFF); }
std::int32_t lowUnsigned(LPARAM value) { return static_cast<std::int32_t>(value & 0xFFFF); }
std::int32_t highUnsigned(LPARAM value) { return static_cast<std::int32_t>((value >> 16) & 0xFFFF); }

bool held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// The pointer messages and the records they become.
struct PointerMessage {
  UINT message;
  MessageKind kind;
};
constexpr PointerMessage kPointerMessages[] = {
    {WM_MOUSEMOVE, MessageKind::MouseMove},     {WM_LBUTTONDOWN, MessageKind::LButtonDown},
    {WM_LBUTTONUP, MessageKind::LButtonUp},     {WM_RBUTTONDOWN, MessageKind::RButtonDown},
    {WM_MBUTTONDOWN, MessageKind::MButtonDown},
};

// The system commands the shell answers; the close command comes to it
// as the close request the system makes of it.
struct SystemCommand {
  WPARAM command;
  SysCommandKind kind;
};
constexpr SystemCommand kSystemCommands[] = {
    {SC_MINIMIZE, SysCommandKind::Minimize},
    {SC_SCREENSAVE, SysCommandKind::ScreenSave},
    {SC_MONITORPOWER, SysCommandKind::MonitorPower},
};

std::vector<WindowMessage> translateSystemCommand(WPARAM wParam) {
  const WPARAM command = wParam & 0xFFF0;  // the low four bits are the system's own
  for (const SystemCommand& c : kSystemCommands)
    if (c.command == command) return {{MessageKind::SysCommand, static_cast<std::uint32_t>(c.kind)}};
  return {};
}

// The character a key types without Shift (0 for none), for the table's
// character entries: punctuation keys have no virtual-key entries.
char unshiftedCharacter(WPARAM key) {
  const UINT typed = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_CHAR) & 0x7FFF;  // high bit: a dead key
  return typed > 0x20 && typed < 0x7F ? static_cast<char>(typed) : 0;
}

std::vector<WindowMessage> translateKey(UINT message, WPARAM key, LPARAM lParam, std::uint16_t modifiers,
                                        const std::vector<Accelerator>& table) {
  // Alt is held for a system key even when the keyboard state lags.
  if (message == WM_SYSKEYDOWN && (lParam & (LPARAM{1} << 29))) modifiers |= Accelerator::kAlt;
  const bool repeat = (lParam & (LPARAM{1} << 30)) != 0;  // the key was down already
  const auto vk = static_cast<std::uint16_t>(key);
  std::optional<std::uint16_t> command = findVirtualKeyCommand(table, vk, modifiers & kModifiers);
  if (!command && !(modifiers & (Accelerator::kControl | Accelerator::kAlt)))
    if (const char typed = unshiftedCharacter(key)) command = findCharacterCommand(table, typed);
  WindowMessage record{message == WM_SYSKEYDOWN ? MessageKind::SysKeyDown : MessageKind::KeyDown, vk};
  if (command) record = WindowMessage{MessageKind::Command, *command};
  record.repeat = repeat;
  return {record};
}

std::vector<WindowMessage> translateActivate(WPARAM wParam) {
  const auto state = static_cast<std::uint32_t>(wParam & 0xFFFF);
  if (state > static_cast<std::uint32_t>(ActivateKind::ClickActive)) return {};
  return {{MessageKind::Activate, state}};
}

}  // namespace

std::uint16_t heldModifiers() {
  std::uint16_t flags = 0;
  if (held(VK_SHIFT)) flags |= Accelerator::kShift;
  if (held(VK_CONTROL)) flags |= Accelerator::kControl;
  if (held(VK_MENU)) flags |= Accelerator::kAlt;
  return flags;
}

std::vector<WindowMessage> translateWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, std::uint16_t modifiers,
                                                  const std::vector<Accelerator>& accelerators) {
  for (const PointerMessage& p : kPointerMessages)
    if (p.message == message) return {WindowMessage{p.kind, 0, lowSigned(lParam), highSigned(lParam), true}};
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return translateKey(message, wParam, lParam, modifiers, accelerators);
    case WM_ACTIVATE:
      return translateActivate(wParam);
    case WM_ACTIVATEAPP:
      return {{MessageKind::ActivateApp, wParam ? 1u : 0u}};
    case WM_SIZE:
      // The kinds are Windows' own numbers; the size is never negative.
      if (wParam > static_cast<WPARAM>(SizeKind::MaxHide)) return {};
      return {{MessageKind::Size, static_cast<std::uint32_t>(wParam), lowUnsigned(lParam), highUnsigned(lParam)}};
    case WM_MOVE:
      return {{MessageKind::Move, 0, lowSigned(lParam), highSigned(lParam)}};
    case WM_PAINT:
      return {{MessageKind::Paint}};
    case WM_SYSCOMMAND:
      return translateSystemCommand(wParam);
    case WM_CLOSE:
      // The close box, Alt+F4 or another program asking: the shell decides.
      return {{MessageKind::SysCommand, static_cast<std::uint32_t>(SysCommandKind::Close)}};
    default:
      return {};
  }
}

}  // namespace wavenel::win32
