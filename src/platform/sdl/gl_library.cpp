#include "platform/sdl/gl_library.h"

#include <dlfcn.h>
#include <link.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace wavenel::gl_library {
namespace {

struct LibraryState {
  bool loaded = false;
  RendererKind kind = RendererKind::Default;
  int liveWindows = 0;
  RendererKind defaultServes = RendererKind::Default;
  // Not a unique_ptr: a static's destructor would run after SDL is gone.
  SDL_GLContext kept = nullptr;
};

LibraryState& state() {
  static LibraryState s;
  return s;
}

// Sets or clears one environment variable for the duration of a load and
// puts the caller's value back afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Keeps the GL libraries and drivers resident once loaded: unloading them
// between renderers would drop Mesa's process-lifetime state (and its
// compiler) only to build it again, and would hide where its memory lives.
int pinModule(dl_phdr_info* info, std::size_t, void*) {
  const char* name = info->dlpi_name;
  if (!name || !*name) return 0;
  for (const char* part : {"_dri.so", "libEGL", "libGLdispatch", "libglapi", "libGLX", "libgallium"}) {
    if (std::strstr(name, part)) {
      dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
      break;
    }
  }
  return 0;
}

// llvmpipe starts a rasterizer thread per core. Past a few threads the
// frame's tiles are too few to keep them busy, and handing them out costs
// more CPU than it saves; a count the user set stays as it is.
constexpr int kMostRasterThreads = 4;

std::optional<std::string> rasterThreads() {
  if (std::getenv("LP_NUM_THREADS")) return std::nullopt;
  cpu_set_t cores;
  const int count = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores)
                                                                     : int(std::thread::hardware_concurrency());
  return std::to_string(std::clamp(count, 1, kMostRasterThreads));
}

bool load(RendererKind kind) {
  // Mesa picks its driver when the library's display is initialised, which
  // SDL does while loading the library.
  const bool forced = kind != RendererKind::Default;
  const char* gallium = kind == RendererKind::Rgb ? "llvmpipe" : "softpipe";
  ScopedVariable software("LIBGL_ALWAYS_SOFTWARE", forced ? "1" : nullptr);
  ScopedVariable driver("GALLIUM_DRIVER", forced ? gallium : nullptr);
  const std::optional<std::string> threads = rasterThreads();
  ScopedVariable rasterizer("LP_NUM_THREADS", threads ? threads->c_str() : nullptr);
  return SDL_GL_LoadLibrary(nullptr) == 0;
}

}  // namespace

void defaultLoadServes(RendererKind kind) { state().defaultServes = kind; }

bool sameLoad(RendererKind a, RendererKind b) {
  auto load = [](RendererKind k) { return k == state().defaultServes ? RendererKind::Default : k; };
  return load(a) == load(b);
}

bool ensureRenderer(RendererKind kind) {
  LibraryState& s = state();
  if (s.loaded && sameLoad(s.kind, kind)) return true;
  if (s.loaded) {
    if (s.liveWindows > 0) return false;
    SDL_GL_DeleteContext(takeKeptContext());
    SDL_GL_UnloadLibrary();
    s.loaded = false;
  }
  s.loaded = load(kind);
  s.kind = kind;
  if (s.loaded) dl_iterate_phdr(pinModule, nullptr);
  return s.loaded;
}

RendererKind loadedRenderer() { return state().kind; }
bool isLoaded() { return state().loaded; }

SDL_Window* createGlWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  // The window's buffers are chosen with the window.
  setContextAttributes();
  SDL_Window* window = SDL_CreateWindow(title, x, y, w, h, flags | SDL_WINDOW_OPENGL);
  if (!window) {
    // A display without depth buffers still takes windows drawn through
    // framebuffer objects.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    window = SDL_CreateWindow(title, x, y, w, h, flags | SDL_WINDOW_OPENGL);
  }
  if (window) ++state().liveWindows;
  return window;
}

void destroyGlWindow(SDL_Window* window) {
  if (!window) return;
  SDL_DestroyWindow(window);
  --state().liveWindows;
}

int liveGlWindows() { return state().liveWindows; }

void keepContext(SDL_GLContext context) {
  SDL_GL_DeleteContext(takeKeptContext());
  state().kept = context;
}

SDL_GLContext takeKeptContext() { return std::exchange(state().kept, nullptr); }

void setContextAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // A back buffer drawn straight into the window uses the window's depth
  // buffer, of the 16 bits of the z-buffer a run attaches.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

}  // namespace wavenel::gl_library
