#pragma once
// Internal to the SDL layer: an SDL window shared by the render window and
// the GL contexts made on it, so that it outlives every context.

#include <SDL.h>

#include "platform/sdl/cover_windows.h"
#include "platform/sdl/gl_library.h"

namespace wavenel {

// Readies a window that lives in another program's window for SDL's
// destruction, which would otherwise wait forever for the unmapping of a
// window that has gone with its parent.
void prepareEmbeddedDestroy(SDL_Window* window);

struct NativeWindow {
  SDL_Window* window = nullptr;
  RendererKind renderer = RendererKind::Default;
  bool current = true;    // false once the render window made a new one
  bool embedded = false;  // a child of another program's window
  CoverWindows covers;    // the other displays, in a full-screen run

  NativeWindow() = default;
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;
  ~NativeWindow() {
    covers.clear();
    if (embedded) prepareEmbeddedDestroy(window);
    gl_library::destroyGlWindow(window);
  }
};

}  // namespace wavenel
