#include "platform/win32/cover_windows.h"

#include <algorithm>
#include <cstdint>

namespace wavenel::win32 {
namespace {

constexpr wchar_t kCoverWindowClass[] = L"Flags_Cover";

// The input a cover passes on: the pointer's messages with the point made
// the scene window's, the keys and a close request as they come.
constexpr UINT kPointerMessages[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
constexpr UINT kPassedAsTheyCome[] = {WM_KEYDOWN, WM_SYSKEYDOWN, WM_CLOSE};

template <std::size_t N>
bool listed(const UINT (&table)[N], UINT message) {
  return std::find(std::begin(table), std::end(table), message) != std::end(table);
}

HWND sceneOf(HWND cover) { return reinterpret_cast<HWND>(GetWindowLongPtrW(cover, GWLP_USERDATA)); }

// The same point in the scene window's client area.
LPARAM sceneClientPoint(HWND cover, HWND scene, LPARAM lParam) {
  POINT at{static_cast<std::int16_t>(lParam & 0xFFFF), static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)};
  ClientToScreen(cover, &at);
  ScreenToClient(scene, &at);
  return MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y));
}

LRESULT CALLBACK coverProcedure(HWND cover, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(cover, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  const HWND scene = sceneOf(cover);
  // A click leaves the scene window active: its deactivation would mean
  // the user went to another program.
  if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  if (scene && IsWindow(scene)) {
    if (listed(kPointerMessages, message)) return SendMessageW(scene, message, wParam, sceneClientPoint(cover, scene, lParam));
    if (listed(kPassedAsTheyCome, message)) return SendMessageW(scene, message, wParam, lParam);
  }
  return DefWindowProcW(cover, message, wParam, lParam);
}

bool registerCoverClass() {
  static const bool registered = [] {
    WNDCLASSEXW description{};
    description.cbSize = sizeof(description);
    description.lpfnWndProc = coverProcedure;
    description.hInstance = GetModuleHandleW(nullptr);
    description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    description.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    description.lpszClassName = kCoverWindowClass;
    return RegisterClassExW(&description) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

}  // namespace

void CoverWindows::cover(HWND scene, const std::vector<RECT>& areas) {
  clear();
  if (!scene || !registerCoverClass()) return;
  for (const RECT& area : areas) {
    const HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kCoverWindowClass, L"",
                                        WS_POPUP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                                        scene, nullptr, GetModuleHandleW(nullptr), scene);
    if (!window) continue;
    ShowWindow(window, SW_SHOWNOACTIVATE);
    windows_.push_back(window);
  }
}

// An owned window goes with its owner; one already gone is not destroyed again.
void CoverWindows::clear() {
  for (HWND window : windows_)
    if (IsWindow(window) && sceneOf(window)) DestroyWindow(window);
  windows_.clear();
}

}  // namespace wavenel::win32
