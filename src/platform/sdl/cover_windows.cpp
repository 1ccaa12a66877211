#include "platform/sdl/cover_windows.h"

#include <algorithm>
#include <string_view>

#include "platform/gl/gl_api.h"
#include "platform/sdl/gl_library.h"

namespace wavenel {
namespace {

constexpr const char* kCoversKey = "wavenel-covers";

std::string displayName(int index) {
  const char* name = SDL_GetDisplayName(index);
  return name ? name : "";
}

int displayNamed(const std::string& name) {
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i)
    if (displayName(i) == name) return i;
  return -1;
}

SDL_Rect boundsOf(const std::string& display) {
  SDL_Rect bounds{};
  if (const int index = displayNamed(display); index >= 0) SDL_GetDisplayBounds(index, &bounds);
  return bounds;
}

std::uint32_t* windowIdOf(SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return &e.key.windowID;
    case SDL_MOUSEMOTION:
      return &e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return &e.button.windowID;
    case SDL_MOUSEWHEEL:
      return &e.wheel.windowID;
    case SDL_WINDOWEVENT:
      return &e.window.windowID;
    default:
      return nullptr;
  }
}

// Clears the window to black with the current context, whatever state the
// scene left it in, and puts that state back.
void clearToBlack(SDL_Window* window) {
  GLint drawFramebuffer = 0;
  GLfloat clearColour[4] = {};
  GLboolean mask[4] = {};
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  SDL_GL_SwapWindow(window);
  glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
  glColorMask(mask[0], mask[1], mask[2], mask[3]);
  if (scissor) glEnable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
}

}  // namespace

CoverWindows* coversOf(std::uint32_t sceneId) {
  SDL_Window* scene = sceneId ? SDL_GetWindowFromID(sceneId) : nullptr;
  return scene ? static_cast<CoverWindows*>(SDL_GetWindowData(scene, kCoversKey)) : nullptr;
}

void CoverWindows::cover(SDL_Window* scene, int sceneDisplay) {
  if (scene_ != scene) {
    clear();
    // A scene shown before had the focus it was told of.
    focused_ = SDL_GetKeyboardFocus() == scene;
  }
  scene_ = scene;
  sceneDisplay_ = displayName(sceneDisplay);
  SDL_SetWindowData(scene, kCoversKey, this);
  follow();
}

void CoverWindows::clear() {
  for (Cover& c : covers_) gl_library::destroyGlWindow(c.window);
  covers_.clear();
  if (scene_) SDL_SetWindowData(scene_, kCoversKey, nullptr);
  scene_ = nullptr;
}

void CoverWindows::follow() {
  std::vector<std::string> wanted;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i)
    if (const std::string name = displayName(i); name != sceneDisplay_) wanted.push_back(name);
  std::erase_if(covers_, [&](const Cover& c) {
    if (std::find(wanted.begin(), wanted.end(), c.display) != wanted.end()) return false;
    gl_library::destroyGlWindow(c.window);
    return true;
  });
  for (const std::string& name : wanted) {
    if (std::any_of(covers_.begin(), covers_.end(), [&](const Cover& c) { return c.display == name; })) continue;
    const int index = displayNamed(name);
    SDL_Rect bounds{};
    if (index < 0 || SDL_GetDisplayBounds(index, &bounds) != 0) continue;
    // No title: the compositor lists the covers apart from the scene.
    SDL_Window* window = gl_library::createGlWindow(
        "", SDL_WINDOWPOS_UNDEFINED_DISPLAY(index), SDL_WINDOWPOS_UNDEFINED_DISPLAY(index), std::max(1, bounds.w),
        std::max(1, bounds.h), SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
    if (window) covers_.push_back(Cover{name, window});
  }
  paint();
}

CoverWindows::Cover* CoverWindows::coverOf(std::uint32_t windowId) {
  for (Cover& c : covers_)
    if (SDL_GetWindowID(c.window) == windowId) return &c;
  return nullptr;
}

bool CoverWindows::ours(SDL_Window* window) const {
  return window && (window == scene_ || std::any_of(covers_.begin(), covers_.end(),
                                                    [&](const Cover& c) { return c.window == window; }));
}

// A compositor maps a window once it has a picture: a cover is painted as
// soon as the scene's context exists, and again after each new size.
void CoverWindows::paint() {
  SDL_GLContext context = SDL_GL_GetCurrentContext();
  SDL_Window* current = SDL_GL_GetCurrentWindow();
  if (!context) return;
  bool painted = false;
  for (Cover& c : covers_) {
    if (c.painted || SDL_GL_MakeCurrent(c.window, context) != 0) continue;
    clearToBlack(c.window);
    c.painted = painted = true;
  }
  if (painted) SDL_GL_MakeCurrent(current, context);
}

// The scene and its covers count as one window for the focus: the pointer
// or a click moving it to a cover is no deactivation of the run.
std::optional<SDL_Event> CoverWindows::focusForScene(const SDL_Event& e) {
  bool now = true;
  if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) now = ours(SDL_GetKeyboardFocus());
  if (now == focused_) return std::nullopt;
  focused_ = now;
  SDL_Event scene = e;
  scene.window.windowID = SDL_GetWindowID(scene_);
  scene.window.event = now ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  return scene;
}

std::optional<SDL_Event> CoverWindows::forScene(const SDL_Event& e) {
  paint();
  if (e.type == SDL_DISPLAYEVENT) {
    follow();
    return e;
  }
  SDL_Event event = e;
  std::uint32_t* id = windowIdOf(event);
  if (!id || !scene_) return event;
  const bool fromScene = *id == SDL_GetWindowID(scene_);
  Cover* cover = fromScene ? nullptr : coverOf(*id);
  if (!fromScene && !cover) return event;
  if (event.type == SDL_WINDOWEVENT) {
    const Uint8 what = event.window.event;
    if (what == SDL_WINDOWEVENT_FOCUS_GAINED || what == SDL_WINDOWEVENT_FOCUS_LOST) return focusForScene(event);
    if (fromScene) return event;
    // A close request asks the run to end, as one on the scene does.
    if (what == SDL_WINDOWEVENT_CLOSE) {
      *id = SDL_GetWindowID(scene_);
      return event;
    }
    if (what == SDL_WINDOWEVENT_SIZE_CHANGED || what == SDL_WINDOWEVENT_EXPOSED || what == SDL_WINDOWEVENT_SHOWN) {
      cover->painted = false;
      paint();
    }
    return std::nullopt;
  }
  if (fromScene) return event;
  *id = SDL_GetWindowID(scene_);
  const SDL_Rect from = boundsOf(cover->display), to = boundsOf(sceneDisplay_);
  if (event.type == SDL_MOUSEMOTION) {
    event.motion.x += from.x - to.x;
    event.motion.y += from.y - to.y;
  } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
    event.button.x += from.x - to.x;
    event.button.y += from.y - to.y;
  }
  return event;
}

}  // namespace wavenel
