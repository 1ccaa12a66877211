#include "platform/foreign_window.h"

#include <windows.h>

#include <algorithm>

namespace wavenel {
namespace {

// The class and title Windows' own previews carry; the window is ours, a
// child inside the other program's window, so that it shows where that
// window is and goes when that window goes.
constexpr wchar_t kPreviewClass[] = L"ScrClass";
constexpr wchar_t kPreviewTitle[] = L"SaverPreview";
constexpr int kIconResource = 100;

HWND handleOf(const std::shared_ptr<void>& window) { return static_cast<HWND>(window.get()); }
HWND windowOfId(std::uint64_t nativeId) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(nativeId)); }

// The bitmap's words are the bytes of a top-down 32-bit DIB.
BITMAPINFO describe(const Bitmap& bitmap) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = bitmap.width();
  info.bmiHeader.biHeight = -bitmap.height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// A window's device context, given back with its owner.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDc() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// Its going ends the preview: the quit reaches the wait below.
LRESULT CALLBACK previewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

bool registerPreviewClass() {
  WNDCLASSW c{};
  c.style = CS_HREDRAW | CS_VREDRAW;
  c.lpfnWndProc = previewProcedure;
  c.hInstance = GetModuleHandleW(nullptr);
  c.hIcon = LoadIconW(c.hInstance, MAKEINTRESOURCEW(kIconResource));
  c.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  c.lpszClassName = kPreviewClass;
  return RegisterClassW(&c) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

RECT clientOf(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return client;
}

}  // namespace

bool foreignWindowExists(std::uint64_t nativeId) { return nativeId && IsWindow(windowOfId(nativeId)); }

ForeignWindow::ForeignWindow(std::uint64_t nativeId) {
  const HWND parent = windowOfId(nativeId);
  if (!nativeId || !IsWindow(parent) || !registerPreviewClass()) return;
  const RECT client = clientOf(parent);
  const HWND child = CreateWindowExW(0, kPreviewClass, kPreviewTitle, WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                                     client.bottom, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!child) return;
  parent_ = std::shared_ptr<void>(parent, [](void*) {});  // the other program's: only borrowed
  window_ = std::shared_ptr<void>(child, [](void* w) {
    if (IsWindow(static_cast<HWND>(w))) DestroyWindow(static_cast<HWND>(w));
  });
}

ForeignWindow::~ForeignWindow() = default;

bool ForeignWindow::draw(const Bitmap* bitmap) {
  const HWND window = handleOf(window_);
  if (!window || !IsWindow(window)) return false;
  WindowDc dc(window);
  RECT client = clientOf(window);
  if (!dc.get()) return false;
  const bool picture = bitmap && !bitmap->empty();
  if (picture) ExcludeClipRect(dc.get(), 0, 0, bitmap->width(), bitmap->height());
  FillRect(dc.get(), &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SelectClipRgn(dc.get(), nullptr);
  if (picture) {
    const BITMAPINFO info = describe(*bitmap);
    SetDIBitsToDevice(dc.get(), 0, 0, static_cast<DWORD>(bitmap->width()), static_cast<DWORD>(bitmap->height()), 0,
                      0, 0, static_cast<UINT>(bitmap->height()), bitmap->pixels().data(), &info, DIB_RGB_COLORS);
  }
  ValidateRect(window, nullptr);
  return GdiFlush() != 0;
}

bool ForeignWindow::waitForEnd(std::uint32_t ms) {
  // The other program ends the preview by destroying its window, which
  // takes ours with it; a quit posted to this thread ends it too.
  const HWND window = handleOf(window_);
  const HWND parent = handleOf(parent_);
  const DWORD start = GetTickCount();
  for (;;) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) return true;
      DispatchMessageW(&m);
    }
    if (!window || !IsWindow(window) || !IsWindow(parent)) return true;
    // The preview box may be sized again while it shows.
    const RECT inside = clientOf(parent), own = clientOf(window);
    if (inside.right != own.right || inside.bottom != own.bottom)
      SetWindowPos(window, nullptr, 0, 0, inside.right, inside.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    const DWORD waited = GetTickCount() - start;
    if (waited >= ms) return false;
    // The parent's end comes as a message; the poll is for a parent that
    // goes without taking the child along.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(ms - waited, 50), QS_ALLINPUT);
  }
}

}  // namespace wavenel
