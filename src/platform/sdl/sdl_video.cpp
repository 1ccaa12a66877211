#include "platform/sdl/sdl_video.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <array>

#include "platform/sdl/gl_library.h"

namespace wavenel {
namespace {

struct VideoState {
  bool tried = false;
  bool available = false;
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

void readContext(RendererInfo& info) {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  info.renderer = name ? name : "";
  info.hardware = !isSoftwareRendererName(info.renderer);
  info.s3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
  glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &info.maxTextureUnits);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &info.maxTextureSize);
}

RendererInfo probeOne(RendererKind kind) {
  RendererInfo info;
  info.kind = kind;
  if (!gl_library::ensureRenderer(kind)) return info;
  gl_library::setContextAttributes();
  SDL_Window* window = gl_library::createGlWindow("probe", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
  if (!window) return info;
  if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
    readContext(info);
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
    const char* expected = expectedName(kind);
    // A forced driver that Mesa did not honour is not that device.
    info.available = !expected || info.renderer.find(expected) != std::string::npos;
  }
  gl_library::destroyGlWindow(window);
  return info;
}

}  // namespace

bool initVideo() {
  VideoState& s = videoState();
  if (s.tried && s.available) return true;
  s.tried = true;
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  // SDL would keep the display awake from here on, and on X it cannot take
  // that back: blanking stays allowed until a saver run asks otherwise.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  s.available = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GetNumVideoDisplays() > 0;
  return s.available;
}

bool videoAvailable() { return videoState().available; }

// SDL suspends the X server's screen saver (and with it its display power
// management) for as long as it is disabled. Allowing it again after a
// suspension is the best SDL can do: on X the suspension may stay.
void allowScreenBlanking(bool allow) {
  if (!videoState().available) return;
  if (allow) SDL_EnableScreenSaver();
  else SDL_DisableScreenSaver();
}

bool isSoftwareRendererName(const std::string& renderer) {
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"}) {
    if (renderer.find(name) != std::string::npos) return true;
  }
  return false;
}

const std::vector<RendererInfo>& probeRenderers() {
  static std::vector<RendererInfo> renderers;
  static bool probed = false;
  if (probed || !initVideo()) return renderers;
  probed = true;
  for (RendererKind kind : {RendererKind::Default, RendererKind::Rgb, RendererKind::Reference})
    renderers.push_back(probeOne(kind));
  gl_library::ensureRenderer(RendererKind::Default);
  return renderers;
}

}  // namespace wavenel
