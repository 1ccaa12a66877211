#include "platform/render_window.h"

#include <algorithm>

#include "platform/win32/native_window.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/window_id.h"

namespace wavenel {
namespace {

// The saver's window: a resizable frame with a title bar and a minimise
// box, or a bare pop-up covering the screen; inside another window a child.
constexpr DWORD kFramedStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
constexpr DWORD kPopupStyle = WS_POPUP;
constexpr DWORD kChildStyle = WS_CHILD | WS_CLIPSIBLINGS;
constexpr WORD kIconResource = 100;

// The window rectangle Windows gives a window of that style around a
// client area: the real frame, whatever its size.
RECT realOuter(const Rect& client, DWORD style, DWORD exStyle) {
  RECT r{client.left, client.top, client.right, client.bottom};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  return r;
}

NativeWindow* nativeOf(HWND window) { return reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

// The class's procedure, below the event pump's while the pump has the
// window. The window is its owner's to destroy: a close request is left
// to the shell, which may refuse it.
LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
      break;
    }
    case WM_NCDESTROY:
      if (NativeWindow* native = nativeOf(window)) {
        native->window = nullptr;
        native->dc = nullptr;
      }
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
    case WM_CLOSE:
      return 0;
    case WM_GETMINMAXINFO: {
      // Any client area down to a pixel: the system's smallest window
      // (wide enough for its caption buttons) would break the insets'
      // promise for the small windows a placement may ask for.
      const RECT smallest = realOuter(Rect{0, 0, 1, 1}, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)),
                                      static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize = POINT{smallest.right - smallest.left, smallest.bottom - smallest.top};
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool registerWindowClass() {
  static const bool registered = [] {
    WNDCLASSEXW description{};
    description.cbSize = sizeof(description);
    // A DC of the window's own for its whole life: the GL contexts' DC.
    description.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_OWNDC;
    description.lpfnWndProc = windowProcedure;
    description.hInstance = GetModuleHandleW(nullptr);
    description.hIcon = LoadIconW(description.hInstance, MAKEINTRESOURCEW(kIconResource));
    description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    description.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    description.lpszClassName = kRenderWindowClass;
    return RegisterClassExW(&description) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

// Another program's window by the number it was given as; only the low
// 32 bits of a handle are significant.
HWND parentWindow(std::uint64_t id) { return win32::windowOfId(static_cast<std::uint32_t>(id)); }

DWORD ownStyle(bool popup) { return popup ? kPopupStyle : kFramedStyle; }

// A 32-bit icon of the pixels, its mask all shown (the alpha says what is).
HICON makeIcon(const std::vector<std::uint32_t>& argb, int width, int height) {
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = width;
  header.bV5Height = -height;  // top row first
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits,
                                    nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!colour) return nullptr;
  std::copy(argb.begin(), argb.end(), static_cast<std::uint32_t*>(bits));
  HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour;
  info.hbmMask = mask;
  HICON icon = mask ? CreateIconIndirect(&info) : nullptr;
  if (mask) DeleteObject(mask);
  DeleteObject(colour);
  return icon;
}

}  // namespace

RenderWindow::RenderWindow(const std::string& title, int x, int y, int width, int height) : title_(title) {
  if (!initVideo() || !registerWindowClass()) return;
  create(Rect{x, y, x + width, y + height}, false);
}

RenderWindow::~RenderWindow() {
  if (handle_) handle_->current = false;
}

void RenderWindow::create(const Rect& outer, bool visible) {
  auto handle = std::make_shared<NativeWindow>();
  const HWND parent = parent_ ? parentWindow(parent_) : nullptr;
  DWORD style = parent ? kChildStyle : ownStyle(style_.popup);
  const DWORD exStyle = topmost_ && !parent ? WS_EX_TOPMOST : 0;
  RECT placed{0, 0, 1, 1};
  if (parent) GetClientRect(parent, &placed);
  else placed = realOuter(clientFor(outer), style, exStyle);
  if (visible) style |= WS_VISIBLE;
  const std::wstring title = win32::widen(title_);
  // The procedure keeps the record's address from the first message on.
  handle->window = CreateWindowExW(exStyle, kRenderWindowClass, title.c_str(), style, placed.left, placed.top,
                                   std::max(1L, placed.right - placed.left), std::max(1L, placed.bottom - placed.top),
                                   parent, nullptr, GetModuleHandleW(nullptr), handle.get());
  if (!handle->window) return;
  handle->dc = GetDC(handle->window);
  if (handle_) handle_->current = false;
  handle_ = std::move(handle);
  applyIcon();
}

// The pixels become the window's big and small icon; the class's icon is
// the program's icon resource, for a window given none.
void RenderWindow::applyIcon() {
  if (!valid() || icon_.empty()) return;
  HICON icon = makeIcon(icon_, iconWidth_, iconHeight_);
  if (!icon) return;
  HICON small = CopyIcon(icon);
  SendMessageW(handle_->window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageW(handle_->window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small ? small : icon));
  if (handle_->bigIcon) DestroyIcon(handle_->bigIcon);
  if (handle_->smallIcon) DestroyIcon(handle_->smallIcon);
  handle_->bigIcon = icon;
  handle_->smallIcon = small;
}

bool RenderWindow::embedInto(std::uint64_t parent) {
  if (!valid() || !parent || !IsWindow(parentWindow(parent))) return false;
  const std::uint64_t previous = parent_;
  const WindowStyle previousStyle = style_;
  parent_ = parent;
  style_ = WindowStyle{true};
  if (!reparent()) {
    parent_ = previous;
    style_ = previousStyle;
    return false;
  }
  return true;
}

// A child's style before the new parent, as Windows asks: a pop-up or
// top-level window does not become a child by SetParent alone.
bool RenderWindow::reparent() {
  const HWND parent = parentWindow(parent_);
  const HWND window = handle_->window;
  if (!IsWindow(parent)) return false;
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE), exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
  SetWindowLongPtrW(window, GWL_STYLE, static_cast<LONG_PTR>(kChildStyle) | (style & WS_VISIBLE));
  SetWindowLongPtrW(window, GWL_EXSTYLE, 0);
  if (!SetParent(window, parent)) {
    SetWindowLongPtrW(window, GWL_STYLE, style);
    SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle);
    return false;
  }
  RECT client{};
  GetClientRect(parent, &client);
  SetWindowPos(window, nullptr, 0, 0, std::max(1L, client.right), std::max(1L, client.bottom),
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return true;
}

bool RenderWindow::followParent() {
  if (!parent_) return true;
  const HWND parent = parentWindow(parent_);
  if (!valid() || !IsWindow(parent)) return false;
  RECT wanted{}, own{};
  GetClientRect(parent, &wanted);
  GetWindowRect(handle_->window, &own);
  POINT origin{own.left, own.top};
  ScreenToClient(parent, &origin);
  const Rect client = clientRect();
  if (origin.x != 0 || origin.y != 0 || client.width() != wanted.right || client.height() != wanted.bottom)
    SetWindowPos(handle_->window, nullptr, 0, 0, std::max(1L, wanted.right), std::max(1L, wanted.bottom),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

bool RenderWindow::valid() const { return handle_ && handle_->window; }

void RenderWindow::show() {
  if (!valid()) return;
  ShowWindow(handle_->window, parent_ ? SW_SHOWNA : SW_SHOW);
  if (parent_) followParent();
}

void RenderWindow::hide() {
  if (valid()) ShowWindow(handle_->window, SW_HIDE);
}

// The window's own flag: a child inside a hidden parent is still shown.
bool RenderWindow::visible() const {
  return valid() && (GetWindowLongPtrW(handle_->window, GWL_STYLE) & WS_VISIBLE) != 0;
}

Rect RenderWindow::clientRect() const {
  RECT r{};
  if (valid()) GetClientRect(handle_->window, &r);
  return Rect{0, 0, r.right, r.bottom};
}

Rect RenderWindow::clientScreenRect() const {
  POINT origin{0, 0};
  if (valid()) ClientToScreen(handle_->window, &origin);
  const Rect c = clientRect();
  return Rect{origin.x, origin.y, origin.x + c.right, origin.y + c.bottom};
}

// The client area goes where the fixed insets put it; the real frame,
// which may be thicker or thinner, goes around it.
void RenderWindow::setWindowRect(const Rect& outer) {
  if (!valid()) return;
  if (parent_) {
    followParent();
    return;
  }
  const HWND window = handle_->window;
  const RECT r = realOuter(clientFor(outer), static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)),
                           static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
  SetWindowPos(window, nullptr, r.left, r.top, std::max(1L, r.right - r.left), std::max(1L, r.bottom - r.top),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void RenderWindow::setStyle(WindowStyle style) {
  if (!valid() || parent_) return;
  const Rect outer = windowRect();
  style_ = style;
  const HWND window = handle_->window;
  const LONG_PTR visibleBit = GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE;
  SetWindowLongPtrW(window, GWL_STYLE, static_cast<LONG_PTR>(ownStyle(style.popup)) | visibleBit);
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  setWindowRect(outer);
}

void RenderWindow::setTopmost(bool topmost) {
  topmost_ = topmost;
  if (valid() && !parent_)
    SetWindowPos(handle_->window, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

std::uint32_t RenderWindow::windowId() const { return valid() ? win32::windowIdOf(handle_->window) : 0; }

// The one GL driver is the one the system's GL gives every window: a
// renderer it can serve needs no new window.
bool RenderWindow::useRenderer(RendererKind kind) {
  if (!valid()) return false;
  if (kind != RendererKind::Default) {
    const std::vector<RendererInfo>& renderers = probeRenderers();
    const auto served = std::find_if(renderers.begin(), renderers.end(),
                                     [kind](const RendererInfo& r) { return r.kind == kind && r.available; });
    if (served == renderers.end()) return false;
  }
  handle_->renderer = kind;
  return true;
}

}  // namespace wavenel
