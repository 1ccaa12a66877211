#include "platform/render_window.h"

#include <algorithm>
#include <string_view>

#include "platform/gl/gl_api.h"
#include "platform/sdl/sdl_window_handle.h"

#include <SDL_syswm.h>

#include "platform/sdl/x11_windows.h"

namespace wavenel {
namespace {

bool x11Window(SDL_Window* window, Display*& display, ::Window& id) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  id = info.info.x11.window;
  return true;
}

// SDL waits for the notice after mapping or unmapping a window of its
// own. The other program may destroy its window (and ours with it) at any
// moment, even between a check and SDL's request, and then no notice ever
// comes: for a window inside another program's one, a notice is queued in
// advance. A real one arriving later only repeats it, and one naming a
// window SDL no longer knows is dropped.
void queueEmbeddedNotice(SDL_Window* window, int type) {
  Display* display = nullptr;
  ::Window id = 0;
  if (!x11Window(window, display, id)) return;
  XEvent notice{};
  if (type == MapNotify) {
    notice.xmap.type = MapNotify;
    notice.xmap.display = display;
    notice.xmap.event = id;
    notice.xmap.window = id;
  } else {
    notice.xunmap.type = UnmapNotify;
    notice.xunmap.display = display;
    notice.xunmap.event = id;
    notice.xunmap.window = id;
  }
  XPutBackEvent(display, &notice);
}

// A window manager that does not tell the size of its frames (twm) puts
// the frame, not the window, where a move asks: the window lands lower by
// the title bar, and each request for the place it already has would sink
// it further. So a window is moved only when it is elsewhere, and a move
// that lands beside the place asked for is corrected once by the
// difference. SDL reports where the window went, or where it still is when
// the window manager took too long: that is never corrected.
void moveWindowTo(SDL_Window* window, int x, int y) {
  int fromX = 0, fromY = 0;
  SDL_GetWindowPosition(window, &fromX, &fromY);
  if (fromX == x && fromY == y) return;
  SDL_SetWindowPosition(window, x, y);
  int atX = 0, atY = 0;
  SDL_GetWindowPosition(window, &atX, &atY);
  const bool moved = atX != fromX || atY != fromY;
  if (moved && (atX != x || atY != y)) SDL_SetWindowPosition(window, x - (atX - x), y - (atY - y));
}

bool onWayland() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::string_view(driver) == "wayland";
}

}  // namespace

// SDL hides a window before destroying it.
void prepareEmbeddedDestroy(SDL_Window* window) {
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) queueEmbeddedNotice(window, UnmapNotify);
}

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
  const Rect client = clientFor(outer);
  Uint32 flags = visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  flags |= style_.popup ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE;
  if (topmost_ && !parent_) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  auto handle = std::make_shared<NativeWindow>();
  handle->window = gl_library::createGlWindow(title_.c_str(), client.left, client.top, std::max(1, client.width()),
                                              std::max(1, client.height()), flags);
  handle->renderer = gl_library::loadedRenderer();
  if (!handle->window) return;
  if (handle_) handle_->current = false;
  handle_ = std::move(handle);
  applyIcon();
  if (parent_) reparent();
}

void RenderWindow::applyIcon() {
  if (!valid() || icon_.empty()) return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon_.data(), iconWidth_, iconHeight_, 32,
                                                            iconWidth_ * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  SDL_SetWindowIcon(handle_->window, surface);
  SDL_FreeSurface(surface);
}

bool RenderWindow::embedInto(std::uint64_t parent) {
  if (!valid() || !parent) return false;
  // The parent can go at any time, taking our window with it.
  keepXErrorsNonFatal();
  const std::uint64_t previous = parent_;
  parent_ = parent;
  style_ = WindowStyle{true};
  SDL_SetWindowBordered(handle_->window, SDL_FALSE);
  SDL_SetWindowResizable(handle_->window, SDL_FALSE);
  if (!reparent()) {
    parent_ = previous;
    return false;
  }
  return true;
}

bool RenderWindow::reparent() {
  Display* display = nullptr;
  ::Window id = 0;
  int width = 0, height = 0;
  if (!x11Window(handle_->window, display, id) || !xWindowSize(display, parent_, width, height)) return false;
  handle_->embedded = true;
  XReparentWindow(display, id, static_cast<::Window>(parent_), 0, 0);
  XSync(display, False);
  SDL_SetWindowSize(handle_->window, std::max(1, width), std::max(1, height));
  return true;
}

bool RenderWindow::followParent() {
  if (!parent_) return true;
  Display* display = nullptr;
  ::Window id = 0;
  int width = 0, height = 0;
  if (!valid() || !x11Window(handle_->window, display, id) || !xWindowSize(display, parent_, width, height))
    return false;
  XWindowAttributes own;
  if (XGetWindowAttributes(display, id, &own) && (own.x != 0 || own.y != 0)) XMoveWindow(display, id, 0, 0);
  const Rect client = clientRect();
  if (client.width() != width || client.height() != height)
    SDL_SetWindowSize(handle_->window, std::max(1, width), std::max(1, height));
  XFlush(display);
  return true;
}

bool RenderWindow::valid() const { return handle_ && handle_->window; }

void RenderWindow::show() {
  if (!valid()) return;
  if (parent_ && !visible()) queueEmbeddedNotice(handle_->window, MapNotify);
  SDL_ShowWindow(handle_->window);
  // Mapping puts the window back where SDL last placed it.
  if (parent_) followParent();
  // A Wayland compositor shows a window (and gives it the focus that lets
  // the run draw) only once it has a picture: a black one until the first frame.
  if (onWayland() && SDL_GL_GetCurrentWindow() == handle_->window) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(handle_->window);
  }
}

void RenderWindow::hide() {
  if (!valid()) return;
  if (parent_ && visible()) queueEmbeddedNotice(handle_->window, UnmapNotify);
  SDL_HideWindow(handle_->window);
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

void RenderWindow::setWindowRect(const Rect& outer) {
  if (!valid()) return;
  if (parent_) {
    followParent();
    return;
  }
  // A Wayland compositor sizes a window once it shows it (a tiling one
  // to its tile, cutting off what a larger buffer holds beyond): the
  // size asked for counts only before that, the picture takes any shape.
  if (onWayland() && visible()) return;
  const Rect client = clientFor(outer);
  moveWindowTo(handle_->window, client.left, client.top);
  SDL_SetWindowSize(handle_->window, std::max(1, client.width()), std::max(1, client.height()));
}

void RenderWindow::setStyle(WindowStyle style) {
  if (!valid() || parent_) return;
  const Rect outer = windowRect();
  style_ = style;
  SDL_SetWindowBordered(handle_->window, style.popup ? SDL_FALSE : SDL_TRUE);
  SDL_SetWindowResizable(handle_->window, style.popup ? SDL_FALSE : SDL_TRUE);
  setWindowRect(outer);
}

void RenderWindow::setTopmost(bool topmost) {
  topmost_ = topmost;
  if (valid() && !parent_) SDL_SetWindowAlwaysOnTop(handle_->window, topmost ? SDL_TRUE : SDL_FALSE);
}

std::uint32_t RenderWindow::windowId() const { return valid() ? SDL_GetWindowID(handle_->window) : 0; }

bool RenderWindow::useRenderer(RendererKind kind) {
  if (!valid()) return false;
  if (gl_library::sameLoad(handle_->renderer, kind)) {
    handle_->renderer = kind;
    return true;
  }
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
