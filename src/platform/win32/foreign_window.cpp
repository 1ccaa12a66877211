#include "platform/foreign_window.h"

#include <windows.h>

#include <algorithm>

namespace wavenel {
namespace {

HWND handleOf(const std::shared_ptr<void>& window) { return static_cast<HWND>(window.get()); }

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

}  // namespace

bool foreignWindowExists(std::uint64_t nativeId) {
  return nativeId && IsWindow(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(nativeId)));
}

// The window is the other program's: it is only borrowed, never destroyed.
ForeignWindow::ForeignWindow(std::uint64_t nativeId) {
  const auto window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(nativeId));
  if (nativeId && IsWindow(window)) window_ = std::shared_ptr<void>(window, [](void*) {});
}

ForeignWindow::~ForeignWindow() = default;

bool ForeignWindow::draw(const Bitmap* bitmap) {
  const HWND window = handleOf(window_);
  if (!window || !IsWindow(window)) return false;
  WindowDc dc(window);
  RECT client{};
  if (!dc.get() || !GetClientRect(window, &client)) return false;
  // Black around the picture only: under Wine a fill of the whole client
  // area of another program's window wins over the picture drawn after it.
  const bool picture = bitmap && !bitmap->empty();
  if (picture) ExcludeClipRect(dc.get(), 0, 0, bitmap->width(), bitmap->height());
  FillRect(dc.get(), &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SelectClipRgn(dc.get(), nullptr);
  if (picture) {
    const BITMAPINFO info = describe(*bitmap);
    StretchDIBits(dc.get(), 0, 0, bitmap->width(), bitmap->height(), 0, 0, bitmap->width(), bitmap->height(),
                  bitmap->pixels().data(), &info, DIB_RGB_COLORS, SRCCOPY);
  }
  return GdiFlush() != 0;
}

bool ForeignWindow::waitForEnd(std::uint32_t ms) {
  // The other program ends the preview by destroying its window; a quit
  // posted to this thread ends it too.
  constexpr std::uint32_t kPollMs = 20;
  const HWND window = handleOf(window_);
  for (std::uint32_t waited = 0;; waited += kPollMs) {
    if (!window || !IsWindow(window)) return true;
    MSG m;
    if (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return true;
    if (waited >= ms) return false;
    Sleep(std::min(kPollMs, ms - waited));
  }
}

}  // namespace wavenel
