#include "platform/foreign_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>

#include "platform/sdl/x11_windows.h"

namespace wavenel {
namespace {

// Whether the window SDL draws into is still there (the other program
// may destroy it at any moment; that is how it ends the preview).
bool stillThere(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  int width = 0, height = 0;
  return xWindowSize(info.info.x11.display, info.info.x11.window, width, height);
}

}  // namespace

bool foreignWindowExists(std::uint64_t id) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  int width = 0, height = 0;
  const bool exists = xWindowSize(display, id, width, height);
  XCloseDisplay(display);
  return exists;
}

ForeignWindow::ForeignWindow(std::uint64_t nativeId) {
  if (!nativeId || !foreignWindowExists(nativeId)) return;
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
  // Requests that race the window's end fail quietly instead of ending the process.
  keepXErrorsNonFatal();
  if (SDL_Window* w = SDL_CreateWindowFrom(reinterpret_cast<void*>(static_cast<std::uintptr_t>(nativeId))))
    window_ = std::shared_ptr<void>(w, [](void* p) { SDL_DestroyWindow(static_cast<SDL_Window*>(p)); });
}

ForeignWindow::~ForeignWindow() = default;

bool ForeignWindow::draw(const Bitmap* bitmap) {
  auto* w = static_cast<SDL_Window*>(window_.get());
  SDL_Surface* surface = stillThere(w) ? SDL_GetWindowSurface(w) : nullptr;
  if (!surface) return false;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  if (bitmap && !bitmap->empty()) {
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(bitmap->pixels().data()), bitmap->width(), bitmap->height(), 32,
        bitmap->width() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (picture) {
      SDL_BlitSurface(picture, nullptr, surface, nullptr);
      SDL_FreeSurface(picture);
    }
  }
  return SDL_UpdateWindowSurface(w) == 0;
}

bool ForeignWindow::waitForEnd(std::uint32_t ms) {
  if (!stillThere(static_cast<SDL_Window*>(window_.get()))) return true;
  const std::uint32_t end = SDL_GetTicks() + ms;
  SDL_Event e;
  while (!SDL_TICKS_PASSED(SDL_GetTicks(), end)) {
    if (SDL_WaitEventTimeout(&e, static_cast<int>(std::max<std::int64_t>(1, std::int64_t{end} - SDL_GetTicks())))) {
      if (e.type == SDL_QUIT) return true;
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) return true;
    }
  }
  return false;
}

}  // namespace wavenel
