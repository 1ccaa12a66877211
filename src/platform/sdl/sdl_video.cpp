#include "platform/video.h"

#include <SDL.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "platform/gl/gl_api.h"
#include "platform/sdl/gl_library.h"
#include "platform/sdl/window_system.h"
// Xlib last: its macros (None, Status, Bool) clash with other headers.
#include <X11/Xlib.h>

namespace wavenel {
namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayConnection = std::unique_ptr<Display, DisplayCloser>;

struct VideoState {
  bool tried = false;
  bool available = false;
  // The connection the display check opened, held until SDL has its own:
  // a server with no client left in between resets, and a program that
  // connects during the reset can lose its window.
  DisplayConnection checked;
  std::optional<WindowSystem> forced;         // by the command line
  WindowSystem system = WindowSystem::X11;   // settled by displayProblem
};

VideoState& videoState() {
  static VideoState s;
  return s;
}

const char* expectedName(RendererKind kind) {
  switch (kind) {
    case RendererKind::Rgb:
      return "llvmpipe";
    case RendererKind::Reference:
      return "softpipe";
    case RendererKind::Default:
      break;
  }
  return nullptr;
}

RendererInfo probeOne(RendererKind kind) {
  RendererInfo info;
  info.kind = kind;
  if (!gl_library::ensureRenderer(kind)) return info;
  gl_library::setContextAttributes();
  SDL_Window* window = gl_library::createGlWindow("probe", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
  if (!window) return info;
  if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
    readRendererInfo(info);
    SDL_GL_MakeCurrent(window, nullptr);
    info.available = rendererHonoured(kind, info.renderer);
    // The run's window comes on the default load: its context is this one.
    if (kind == RendererKind::Default && info.available) {
      gl_library::keepContext(context);
    } else {
      SDL_GL_DeleteContext(context);
    }
  }
  gl_library::destroyGlWindow(window);
  return info;
}

}  // namespace

void drawOffScreenWithoutDisplay() {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

bool initVideo() {
  VideoState& s = videoState();
  if (s.tried && s.available) return true;
  s.tried = true;
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  // SDL places a window by its position among the screens' outputs, and
  // every X screen's outputs start at (0, 0): each window would be made on
  // the first screen. With more than one screen SDL keeps to the one
  // $DISPLAY names (the screen saver daemon starts each screen's run so),
  // and offers that screen's current mode only.
  DisplayConnection display = std::move(s.checked);
  if (!display && std::getenv("DISPLAY")) display.reset(XOpenDisplay(nullptr));
  if (display && ScreenCount(display.get()) > 1) SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
  // SDL would keep the display awake from here on, and on X it cannot take
  // that back: blanking stays allowed until a saver run asks otherwise.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  s.available = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GetNumVideoDisplays() > 0;
  return s.available;
}

bool videoAvailable() { return videoState().available; }

bool rendererHonoured(RendererKind kind, const std::string& renderer) {
  const char* expected = expectedName(kind);
  return !expected || renderer.find(expected) != std::string::npos;
}

void useDisplay(const std::string& name) { setenv("DISPLAY", name.c_str(), 1); }

void useWindowSystem(const std::string& name) { videoState().forced = windowSystemNamed(name); }

namespace {

// SDL and the dialog's toolkit are told which system to use: left to
// themselves, each has its own order of trying them.
void showOn(WindowSystem system) {
  videoState().system = system;
  const bool wayland = system == WindowSystem::Wayland;
  setenv("SDL_VIDEODRIVER", wayland ? "wayland" : "x11", 1);
  setenv("QT_QPA_PLATFORM", wayland ? "wayland" : "xcb", 1);
  // No X call of the run (the foreground window, another program's
  // window) reaches an X server beside the compositor.
  if (wayland) unsetenv("DISPLAY");
}

}  // namespace

std::optional<std::string> displayProblem() {
  const std::optional<WindowSystem> system = pickWindowSystem(
      {std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE")}, videoState().forced);
  if (!system) return "cannot open a display: neither WAYLAND_DISPLAY nor DISPLAY is set";
  if (*system == WindowSystem::Wayland) {
    std::optional<std::string> problem = waylandProblem();
    if (!problem) showOn(WindowSystem::Wayland);
    return problem;
  }
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return "cannot open a display: DISPLAY is not set";
  DisplayConnection display(XOpenDisplay(name));
  if (!display) return std::string("cannot open display \"") + name + "\"";
  videoState().checked = std::move(display);
  showOn(WindowSystem::X11);
  return std::nullopt;
}

bool foreignWindowsReachable() { return videoState().system == WindowSystem::X11; }

// SDL suspends the X server's screen saver (and with it its display power
// management) for as long as it is disabled. Allowing it again after a
// suspension is the best SDL can do: on X the suspension may stay.
void allowScreenBlanking(bool allow) {
  if (!videoState().available) return;
  if (allow) SDL_EnableScreenSaver();
  else SDL_DisableScreenSaver();
}

const std::vector<RendererInfo>& probeRenderers() {
  static std::vector<RendererInfo> renderers;
  static bool probed = false;
  if (probed || !initVideo()) return renderers;
  probed = true;
  // Without a hardware driver Mesa's default is already the RGB software
  // rasterizer: that device is the default load again, with no second load
  // and context (and its set of raster threads).
  const RendererInfo defaults = probeOne(RendererKind::Default);
  renderers.push_back(defaults);
  const bool mesaSoftware =
      defaults.available && !defaults.hardware && rendererHonoured(RendererKind::Rgb, defaults.renderer);
  if (mesaSoftware) {
    RendererInfo rgb = defaults;
    rgb.kind = RendererKind::Rgb;
    gl_library::defaultLoadServes(RendererKind::Rgb);
    renderers.push_back(rgb);
  } else {
    renderers.push_back(probeOne(RendererKind::Rgb));
  }
  // Mesa's two software rasterizers come in one driver: beside llvmpipe the
  // reference rasterizer is taken as there without a load and a context of
  // its own (a quarter of a second at start); a run that picks it checks
  // the renderer when it makes its context.
  if (mesaSoftware) {
    RendererInfo reference = defaults;
    reference.kind = RendererKind::Reference;
    reference.renderer.clear();
    renderers.push_back(reference);
  } else {
    renderers.push_back(probeOne(RendererKind::Reference));
  }
  gl_library::ensureRenderer(RendererKind::Default);
  return renderers;
}

}  // namespace wavenel
