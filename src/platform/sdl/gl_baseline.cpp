#include "platform/sdl/gl_baseline.h"

#include <epoxy/gl.h>

#include "platform/render_window.h"
#include "platform/sdl/sdl_window_handle.h"

namespace wavenel {

struct GlBaseline::State {
  std::shared_ptr<NativeWindow> window;
  SDL_GLContext context = nullptr;
};

GlBaseline::GlBaseline(RenderWindow& window) : state_(std::make_unique<State>()) {
  if (!window.valid()) return;
  state_->window = window.handle();
  gl_library::setContextAttributes();
  state_->context = SDL_GL_CreateContext(state_->window->window);
  if (state_->context) SDL_GL_SetSwapInterval(0);
}

GlBaseline::~GlBaseline() {
  if (!state_->context) return;
  SDL_GL_MakeCurrent(state_->window->window, nullptr);
  SDL_GL_DeleteContext(state_->context);
}

bool GlBaseline::valid() const { return state_->context != nullptr; }

void GlBaseline::clearAndSwap() {
  SDL_GL_MakeCurrent(state_->window->window, state_->context);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  SDL_GL_SwapWindow(state_->window->window);
}

}  // namespace wavenel
