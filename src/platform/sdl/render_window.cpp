#include "platform/sdl/render_window.h"

#include <algorithm>

#include "platform/sdl/sdl_window_handle.h"

namespace wavenel {

RenderWindow::RenderWindow(const std::string& title, int x, int y, int width, int height) : title_(title) {
  if (!initVideo()) return;
  probeRenderers();  // before this window holds the GL library
  if (!gl_library::ensureRenderer(RendererKind::Default)) return;
  create(Rect{x, y, x + width, y + height}, false);
}

RenderWindow::~RenderWindow() {
  if (handle_) handle_->current = false;
}

void RenderWindow::create(const Rect& outer, bool visible) {
  const Rect client = style_.popup ? outer
                                   : Rect{outer.left + kFrameLeft, outer.top + kFrameTop, outer.right - kFrameRight,
                                          outer.bottom - kFrameBottom};
  Uint32 flags = visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  flags |= style_.popup ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE;
  if (topmost_) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  auto handle = std::make_shared<SdlWindowHandle>();
  handle->window = gl_library::createGlWindow(title_.c_str(), client.left, client.top, std::max(1, client.width()),
                                              std::max(1, client.height()), flags);
  handle->renderer = gl_library::loadedRenderer();
  if (!handle->window) return;
  if (handle_) handle_->current = false;
  handle_ = std::move(handle);
}

bool RenderWindow::valid() const { return handle_ && handle_->window; }

void RenderWindow::show() {
  if (valid()) SDL_ShowWindow(handle_->window);
}

void RenderWindow::hide() {
  if (valid()) SDL_HideWindow(handle_->window);
}

bool RenderWindow::visible() const { return valid() && (SDL_GetWindowFlags(handle_->window) & SDL_WINDOW_SHOWN) != 0; }

Rect RenderWindow::clientRect() const {
  int w = 0, h = 0;
  if (valid()) SDL_GetWindowSize(handle_->window, &w, &h);
  return Rect{0, 0, w, h};
}

Rect RenderWindow::clientScreenRect() const {
  int x = 0, y = 0;
  if (valid()) SDL_GetWindowPosition(handle_->window, &x, &y);
  const Rect c = clientRect();
  return Rect{x, y, x + c.right, y + c.bottom};
}

Rect RenderWindow::frameFor(const Rect& c) const {
  if (style_.popup) return c;
  return Rect{c.left - kFrameLeft, c.top - kFrameTop, c.right + kFrameRight, c.bottom + kFrameBottom};
}

Rect RenderWindow::windowRect() const { return frameFor(clientScreenRect()); }

void RenderWindow::setWindowRect(const Rect& outer) {
  if (!valid()) return;
  const Rect client = style_.popup ? outer
                                   : Rect{outer.left + kFrameLeft, outer.top + kFrameTop, outer.right - kFrameRight,
                                          outer.bottom - kFrameBottom};
  SDL_SetWindowPosition(handle_->window, client.left, client.top);
  SDL_SetWindowSize(handle_->window, std::max(1, client.width()), std::max(1, client.height()));
}

WindowStyle RenderWindow::style() const { return style_; }

void RenderWindow::setStyle(WindowStyle style) {
  if (!valid()) return;
  const Rect outer = windowRect();
  style_ = style;
  SDL_SetWindowBordered(handle_->window, style.popup ? SDL_FALSE : SDL_TRUE);
  SDL_SetWindowResizable(handle_->window, style.popup ? SDL_FALSE : SDL_TRUE);
  setWindowRect(outer);
}

void RenderWindow::setTopmost(bool topmost) {
  topmost_ = topmost;
  if (valid()) SDL_SetWindowAlwaysOnTop(handle_->window, topmost ? SDL_TRUE : SDL_FALSE);
}

std::uint32_t RenderWindow::windowId() const { return valid() ? SDL_GetWindowID(handle_->window) : 0; }

bool RenderWindow::useRenderer(RendererKind kind) {
  if (!valid()) return false;
  if (handle_->renderer == kind) return true;
  // Every GL context still made on the old window keeps it alive, and with
  // it the old library: the switch is refused then.
  if (handle_.use_count() > 1) return false;
  const Rect outer = windowRect();
  const bool wasVisible = visible();
  handle_.reset();
  if (!gl_library::ensureRenderer(kind)) {
    gl_library::ensureRenderer(RendererKind::Default);
    create(outer, wasVisible);
    return false;
  }
  create(outer, wasVisible);
  return valid() && handle_->renderer == kind;
}

}  // namespace wavenel
