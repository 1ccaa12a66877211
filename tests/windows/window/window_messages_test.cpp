// The window messages Windows delivers, as the records the shell handles:
// one table of cases, each a native message and what it must become.
#include "platform/win32/window_messages.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

namespace wavenel::win32 {
namespace {

constexpr std::uint16_t kShift = Accelerator::kShift, kCtrl = Accelerator::kControl, kAlt = Accelerator::kAlt;
constexpr std::uint16_t kVk = Accelerator::kVirtualKey;

// A table in the resource's shape: virtual keys with modifiers, and
// characters that punctuation keys type.
const std::vector<Accelerator> kTable = {
    {kVk, 'N', 40001},
    {kVk | kShift, '8', 40079},
    {kVk | kShift | kCtrl | kAlt, 'G', 40047},
    {kVk, VK_ESCAPE, 40002},
    {kVk | kCtrl, 'R', 40118},
    {0, ',', 40094},
    {0, '[', 40104},
};

LPARAM words(int low, int high) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(high & 0xFFFF) << 16) | (static_cast<std::uint32_t>(low) & 0xFFFF));
}
constexpr LPARAM kAltContext = LPARAM{1} << 29;
constexpr LPARAM kWasDown = LPARAM{1} << 30;

struct Case {
  const char* name;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::uint16_t modifiers;
  std::vector<WindowMessage> expected;
};

WindowMessage record(MessageKind kind, std::uint32_t param = 0, std::int32_t x = 0, std::int32_t y = 0,
                     bool position = false, bool repeat = false) {
  return WindowMessage{kind, param, x, y, position, repeat};
}
WindowMessage command(std::uint32_t id, bool repeat = false) { return record(MessageKind::Command, id, 0, 0, false, repeat); }

const Case kCases[] = {
    {"accelerator key", WM_KEYDOWN, 'N', 1, 0, {command(40001)}},
    {"held accelerator repeats", WM_KEYDOWN, 'N', 1 | kWasDown, 0, {command(40001, true)}},
    {"modifiers must match exactly", WM_KEYDOWN, 'N', 1, kShift, {record(MessageKind::KeyDown, 'N')}},
    {"shifted digit", WM_KEYDOWN, '8', 1, kShift, {command(40079)}},
    {"digit without its Shift", WM_KEYDOWN, '8', 1, 0, {record(MessageKind::KeyDown, '8')}},
    {"ctrl letter", WM_KEYDOWN, 'R', 1, kCtrl, {command(40118)}},
    {"escape", WM_KEYDOWN, VK_ESCAPE, 1, 0, {command(40002)}},
    {"other key stays a key", WM_KEYDOWN, 'Q', 1, 0, {record(MessageKind::KeyDown, 'Q')}},
    {"ctrl alone", WM_KEYDOWN, VK_CONTROL, 1, kCtrl, {record(MessageKind::KeyDown, 17)}},
    {"native virtual key kept", WM_KEYDOWN, VK_F7, 1, 0, {record(MessageKind::KeyDown, VK_F7)}},
    {"repeat of a plain key", WM_KEYDOWN, 'Q', 1 | kWasDown, 0, {record(MessageKind::KeyDown, 'Q', 0, 0, false, true)}},
    {"punctuation key types its character", WM_KEYDOWN, VK_OEM_COMMA, 1, 0, {command(40094)}},
    {"punctuation with Shift", WM_KEYDOWN, VK_OEM_4, 1, kShift, {command(40104)}},
    {"punctuation with Ctrl is no character", WM_KEYDOWN, VK_OEM_COMMA, 1, kCtrl,
     {record(MessageKind::KeyDown, VK_OEM_COMMA)}},
    {"alt key from the context bit", WM_SYSKEYDOWN, 'G', 1 | kAltContext, kShift | kCtrl, {command(40047)}},
    {"alt key without entry", WM_SYSKEYDOWN, 'X', 1 | kAltContext, kAlt, {record(MessageKind::SysKeyDown, 'X')}},
    {"F10 is a system key", WM_SYSKEYDOWN, VK_F10, 1, 0, {record(MessageKind::SysKeyDown, VK_F10)}},
    {"pointer move, signed", WM_MOUSEMOVE, 0, words(-10, 20), 0, {record(MessageKind::MouseMove, 0, -10, 20, true)}},
    {"left down", WM_LBUTTONDOWN, MK_LBUTTON, words(3, 4), 0, {record(MessageKind::LButtonDown, 0, 3, 4, true)}},
    {"left up", WM_LBUTTONUP, 0, words(5, 6), 0, {record(MessageKind::LButtonUp, 0, 5, 6, true)}},
    {"right down", WM_RBUTTONDOWN, MK_RBUTTON, words(7, 8), 0, {record(MessageKind::RButtonDown, 0, 7, 8, true)}},
    {"middle down", WM_MBUTTONDOWN, MK_MBUTTON, words(9, 10), 0, {record(MessageKind::MButtonDown, 0, 9, 10, true)}},
    {"right up is not handled", WM_RBUTTONUP, 0, words(1, 1), 0, {}},
    {"activate", WM_ACTIVATE, WA_ACTIVE, 0, 0, {record(MessageKind::Activate, 1)}},
    {"click activate while minimized", WM_ACTIVATE, WA_CLICKACTIVE | (1u << 16), 0, 0, {record(MessageKind::Activate, 2)}},
    {"deactivate", WM_ACTIVATE, WA_INACTIVE, 0, 0, {record(MessageKind::Activate, 0)}},
    {"application activated", WM_ACTIVATEAPP, TRUE, 0, 0, {record(MessageKind::ActivateApp, 1)}},
    {"application deactivated", WM_ACTIVATEAPP, FALSE, 0, 0, {record(MessageKind::ActivateApp, 0)}},
    {"size restored", WM_SIZE, SIZE_RESTORED, words(640, 480), 0, {record(MessageKind::Size, 0, 640, 480)}},
    {"size above 32767 stays positive", WM_SIZE, SIZE_MAXIMIZED, words(40000, 300), 0,
     {record(MessageKind::Size, 2, 40000, 300)}},
    {"minimized", WM_SIZE, SIZE_MINIMIZED, 0, 0, {record(MessageKind::Size, 1)}},
    {"max hide", WM_SIZE, SIZE_MAXHIDE, 0, 0, {record(MessageKind::Size, 4)}},
    {"move to the left of the screen", WM_MOVE, 0, words(-1280, 40), 0, {record(MessageKind::Move, 0, -1280, 40)}},
    {"paint", WM_PAINT, 0, 0, 0, {record(MessageKind::Paint)}},
    {"close request", WM_CLOSE, 0, 0, 0, {record(MessageKind::SysCommand, static_cast<std::uint32_t>(SysCommandKind::Close))}},
    {"minimise command", WM_SYSCOMMAND, SC_MINIMIZE, 0, 0,
     {record(MessageKind::SysCommand, static_cast<std::uint32_t>(SysCommandKind::Minimize))}},
    {"screen saver command, system bits set", WM_SYSCOMMAND, SC_SCREENSAVE | 2, 0, 0,
     {record(MessageKind::SysCommand, static_cast<std::uint32_t>(SysCommandKind::ScreenSave))}},
    {"monitor power command", WM_SYSCOMMAND, SC_MONITORPOWER, 2, 0,
     {record(MessageKind::SysCommand, static_cast<std::uint32_t>(SysCommandKind::MonitorPower))}},
    {"other system commands are the system's", WM_SYSCOMMAND, SC_MAXIMIZE, 0, 0, {}},
    {"typed characters are not records", WM_CHAR, 'n', 1, 0, {}},
    {"key up is not handled", WM_KEYUP, 'N', 1, 0, {}},
    {"focus is not a record of its own", WM_SETFOCUS, 0, 0, 0, {}},
};

std::string describe(const std::vector<WindowMessage>& records) {
  std::string text;
  for (const WindowMessage& m : records)
    text += "{kind " + std::to_string(static_cast<int>(m.kind)) + " param " + std::to_string(m.param) + " at " +
            std::to_string(m.x) + "," + std::to_string(m.y) + (m.hasPosition ? " positioned" : "") +
            (m.repeat ? " repeat" : "") + "} ";
  return text;
}

bool same(const WindowMessage& a, const WindowMessage& b) {
  return a.kind == b.kind && a.param == b.param && a.x == b.x && a.y == b.y && a.hasPosition == b.hasPosition &&
         a.repeat == b.repeat;
}

TEST(WindowMessages, BecomeTheShellsRecords) {
  for (const Case& c : kCases) {
    const std::vector<WindowMessage> got = translateWindowMessage(c.message, c.wParam, c.lParam, c.modifiers, kTable);
    const bool equal = got.size() == c.expected.size() &&
                       std::equal(got.begin(), got.end(), c.expected.begin(), same);
    EXPECT_TRUE(equal) << c.name << ": got " << describe(got) << " expected " << describe(c.expected);
  }
}

}  // namespace
}  // namespace wavenel::win32
