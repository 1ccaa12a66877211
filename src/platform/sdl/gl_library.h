#pragma once
// Internal to the SDL layer: which GL renderer is loaded, and the count of
// live GL windows (a renderer switch needs none besides the caller's).

#include <SDL.h>

#include "platform/video.h"

namespace wavenel::gl_library {

// Loads the GL library for kind unless it is loaded already. Fails when
// another renderer is loaded and GL windows still exist.
bool ensureRenderer(RendererKind kind);
RendererKind loadedRenderer();
bool isLoaded();
// Notes that the default load already runs the renderer kind forces (no
// hardware driver, and Mesa's choice is that rasterizer): a request for
// kind is then served by the default load, without loading again.
void defaultLoadServes(RendererKind kind);
// Whether renderers a and b run on the same load.
bool sameLoad(RendererKind a, RendererKind b);

// Creates and destroys SDL windows with the GL flag, keeping the count.
SDL_Window* createGlWindow(const char* title, int x, int y, int w, int h, Uint32 flags);
void destroyGlWindow(SDL_Window* window);
int liveGlWindows();

// Sets the attributes of a 3.3 core context before SDL_GL_CreateContext.
void setContextAttributes();

// The renderer probe's context, kept for the first window of the same load:
// a software rasterizer builds its raster threads and state with each
// context, which a start would otherwise pay twice. The library owns a kept
// context until it is taken, and deletes it before unloading.
void keepContext(SDL_GLContext context);
// The kept context, now the caller's, or null when none is kept.
SDL_GLContext takeKeptContext();

}  // namespace wavenel::gl_library
