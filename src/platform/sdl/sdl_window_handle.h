#pragma once
// Internal to the SDL layer: an SDL window shared by the render window and
// the GL contexts made on it, so that it outlives every context.

#include <SDL.h>

#include "platform/sdl/gl_library.h"

namespace wavenel {

struct SdlWindowHandle {
  SDL_Window* window = nullptr;
  RendererKind renderer = RendererKind::Default;
  bool current = true;  // false once the render window made a new one

  SdlWindowHandle() = default;
  SdlWindowHandle(const SdlWindowHandle&) = delete;
  SdlWindowHandle& operator=(const SdlWindowHandle&) = delete;
  ~SdlWindowHandle() { gl_library::destroyGlWindow(window); }
};

}  // namespace wavenel
