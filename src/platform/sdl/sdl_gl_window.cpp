// The render device's window and context calls over SDL: contexts made
// through EGL (so that the renderer can be chosen when the GL library is
// loaded), display modes from SDL's list.

#include <SDL.h>
#include <epoxy/egl.h>

#include <string>
#include <string_view>

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_window.h"
#include "platform/render_window.h"
#include "platform/sdl/gl_library.h"
#include "platform/sdl/sdl_modes.h"
#include "platform/sdl/sdl_window_handle.h"
#include "platform/sdl/x11_windows.h"

namespace wavenel {
namespace {

class SdlGlContext final : public GlContext {
 public:
  SdlGlContext(std::shared_ptr<NativeWindow> window, SDL_GLContext context)
      : window_(std::move(window)), context_(context) {}
  ~SdlGlContext() override {
    SDL_GL_MakeCurrent(window_->window, nullptr);
    SDL_GL_DeleteContext(context_);
  }

  bool makeCurrent() override {
    return SDL_GL_GetCurrentContext() == context_ || SDL_GL_MakeCurrent(window_->window, context_) == 0;
  }
  bool windowCurrent() const override { return window_->current; }
  PixelSize windowSize() const override {
    PixelSize size;
    SDL_GetWindowSize(window_->window, &size.width, &size.height);
    return size;
  }
  PixelSize drawableSize() const override {
    PixelSize size;
    SDL_GL_GetDrawableSize(window_->window, &size.width, &size.height);
    return size;
  }
  // A software rasterizer's swap is a copy anyway: EGL can be told to keep
  // the back buffer then.
  bool keepsBackBufferOverSwaps() override {
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) return false;
    EGLint behaviour = 0;
    if (eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) && behaviour == EGL_BUFFER_PRESERVED)
      return true;
    return eglSurfaceAttrib(display, surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) == EGL_TRUE;
  }
  void swapBuffers() override { SDL_GL_SwapWindow(window_->window); }

 private:
  std::shared_ptr<NativeWindow> window_;  // outlives the context
  SDL_GLContext context_;
};

bool findSdlMode(int display, const DisplayModeInfo& wanted, SDL_DisplayMode& out) {
  const std::optional<SDL_DisplayMode> found = bestSdlMode(sdlModes(display), wanted);
  if (found) out = *found;
  return found.has_value();
}

}  // namespace

bool hasGlExtension(std::string_view name) { return epoxy_has_gl_extension(std::string(name).c_str()); }

namespace gl_window {

std::unique_ptr<GlContext> createContext(RenderWindow& window) {
  std::shared_ptr<NativeWindow> handle = window.handle();
  gl_library::setContextAttributes();
  // Every window of one load has the load's buffer configuration, so the
  // probe's context (kept only while its load is) can be current on this one.
  SDL_GLContext context = gl_library::takeKeptContext();
  if (context && SDL_GL_MakeCurrent(handle->window, context) != 0) {
    SDL_GL_DeleteContext(context);
    context = nullptr;
  }
  if (!context) context = SDL_GL_CreateContext(handle->window);
  if (!context) return nullptr;
  SDL_GL_SetSwapInterval(0);
  return std::make_unique<SdlGlContext>(std::move(handle), context);
}

DisplayModeInfo currentMode(int display) {
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(display, &mode) != 0) return {};
  return DisplayModeInfo{std::uint32_t(mode.w), std::uint32_t(mode.h), modeBitsOfSdlFormat(mode.format),
                         std::uint32_t(mode.refresh_rate)};
}

bool offersMode(int display, const DisplayModeInfo& mode) {
  SDL_DisplayMode found{};
  return findSdlMode(display, mode, found);
}

void applyFullScreen(RenderWindow& window, int display, bool fullScreen, const std::optional<DisplayModeInfo>& wanted) {
  SDL_Window* w = window.handle()->window;
  if (fullScreen) {
    SDL_DisplayMode mode{}, desktop{};
    SDL_GetDesktopDisplayMode(display, &desktop);
    if (!(wanted && findSdlMode(display, *wanted, mode))) mode = desktop;
    SDL_SetWindowDisplayMode(w, &mode);
    // Full screen covers the display with the window, also where no window
    // manager acts on the request; the desktop's own mode needs no mode
    // change (and so no pointer grab).
    SDL_SetWindowPosition(w, 0, 0);
    SDL_SetWindowSize(w, mode.w, mode.h);
    const bool desktopMode = mode.w == desktop.w && mode.h == desktop.h;
    SDL_SetWindowFullscreen(w, desktopMode ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_FULLSCREEN);
    // Without a window manager nobody fits the window to a new mode: it
    // kept the desktop's size, and the picture showed shifted and cut.
    if (!desktopMode) coverScreen(w, mode.w, mode.h);
    // A Wayland compositor shows its background on the other outputs.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string_view(driver) == "wayland" && !window.embedded())
      window.handle()->covers.cover(w, display);
  } else {
    SDL_SetWindowFullscreen(w, 0);
    window.handle()->covers.clear();
  }
}

}  // namespace gl_window
}  // namespace wavenel
