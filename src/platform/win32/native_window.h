#pragma once
// Internal to the Win32 layer: the render window's Win32 window, shared by
// the render window and the GL contexts made on it so that it outlives
// every context.

// The program's status names first: <windows.h> has macros of the same names.
#include "platform/render_window.h"

#include <windows.h>

#include "platform/win32/cover_windows.h"

namespace wavenel {

// The class every render window has: the saver's window class.
inline constexpr wchar_t kRenderWindowClass[] = L"Flags_Window";

struct NativeWindow {
  HWND window = nullptr;
  HDC dc = nullptr;  // the class's own DC, the GL contexts' for the window's life
  RendererKind renderer = RendererKind::Default;
  bool current = true;          // false once the render window made a new one
  bool pixelFormatSet = false;  // a window takes one pixel format, once
  HICON bigIcon = nullptr, smallIcon = nullptr;
  win32::CoverWindows covers;  // the other displays, in a full-screen run

  NativeWindow() = default;
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;
  // A child goes with its parent: the window's procedure then clears
  // window, whose handle may later name another program's window.
  ~NativeWindow() {
    covers.clear();
    if (window) DestroyWindow(window);
    if (bigIcon) DestroyIcon(bigIcon);
    if (smallIcon) DestroyIcon(smallIcon);
  }
};

}  // namespace wavenel
