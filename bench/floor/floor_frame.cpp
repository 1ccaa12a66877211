// The floor of Wavenel's picture: its layers drawn once each with the
// cheapest GL there is, presented the way Wavenel presents (SDL, a core 3.3
// context through EGL, a 16-bit depth buffer, frames paced at 16 ms).
//
//   floor_frame --window-id N   draw inside X window N, at its size
//   floor_frame [WxH]           draw in a window of its own (default 1280x720)
//
// One frame is a full-screen textured quad (the sky, no blending, no depth)
// and a textured quad over 55 % of the screen, blended and depth-tested
// (the flag). Textures have the sizes of the picture's own, are sampled
// with nearest filtering and no mipmaps. It runs until it is terminated.

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

volatile std::sig_atomic_t stop = 0;

constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
out vec2 texel;
void main() { gl_Position = vec4(position, 1.0); texel = uv; }
)";

constexpr const char* kFragment = R"(#version 330 core
uniform sampler2D picture;
uniform float alpha;
in vec2 texel;
out vec4 colour;
void main() { colour = vec4(texture(picture, texel).rgb, alpha); }
)";

GLuint compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

GLuint program() {
  const GLuint p = glCreateProgram();
  const GLuint v = compile(GL_VERTEX_SHADER, kVertex), f = compile(GL_FRAGMENT_SHADER, kFragment);
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  return p;
}

// A texture of the given size with a pattern, so that sampling reads memory.
GLuint texture(int width, int height, std::uint32_t seed) {
  std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
          0xFF000000u | ((std::uint32_t(x) * seed) & 0xFF) << 16 | (std::uint32_t(y) & 0xFF) << 8 | ((x ^ y) & 0xFF);
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  return t;
}

struct Quad {
  GLuint array = 0, buffer = 0;
};

// x0..x1, y0..y1 in clip space at depth z.
Quad quad(float x0, float y0, float x1, float y1, float z) {
  const float v[] = {x0, y0, z, 0, 1, x1, y0, z, 1, 1, x0, y1, z, 0, 0, x1, y1, z, 1, 0};
  Quad q;
  glGenVertexArrays(1, &q.array);
  glBindVertexArray(q.array);
  glGenBuffers(1, &q.buffer);
  glBindBuffer(GL_ARRAY_BUFFER, q.buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_STATIC_DRAW);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  return q;
}

// Puts the window inside the X window parent at its size.
bool embed(SDL_Window* window, unsigned long parent, int& width, int& height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, parent, &a)) return false;
  width = a.width, height = a.height;
  XReparentWindow(display, info.info.x11.window, parent, 0, 0);
  XSync(display, False);
  SDL_SetWindowSize(window, width, height);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long parent = 0;
  int width = 1280, height = 720;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--window-id") == 0 && i + 1 < argc) {
      parent = std::strtoul(argv[++i], nullptr, 0);
    } else if (std::sscanf(argv[i], "%dx%d", &width, &height) != 2) {
      std::fprintf(stderr, "usage: floor_frame [--window-id N] [WxH]\n");
      return 2;
    }
  }
  std::signal(SIGTERM, [](int) { stop = 1; });
  std::signal(SIGINT, [](int) { stop = 1; });
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "floor_frame: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_Window* window = SDL_CreateWindow("floor", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS |
                                                                        (parent ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN));
  if (!window || (parent && !embed(window, parent, width, height))) {
    std::fprintf(stderr, "floor_frame: no window\n");
    return 1;
  }
  SDL_ShowWindow(window);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    std::fprintf(stderr, "floor_frame: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(0);
  const GLuint shader = program();
  glUseProgram(shader);
  const GLint alpha = glGetUniformLocation(shader, "alpha");
  // The sky's and a flag's picture sizes.
  const GLuint sky = texture(1024, 768, 3), flag = texture(512, 256, 7);
  const Quad backdrop = quad(-1, -1, 1, 1, 0.999f);
  // 55 % of the screen's area.
  const float side = std::sqrt(0.55f);
  const Quad front = quad(-side, -side, side, side, 0.5f);
  glViewport(0, 0, width, height);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthFunc(GL_LEQUAL);

  using Clock = std::chrono::steady_clock;
  auto next = Clock::now();
  while (!stop) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) stop = 1;
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, sky);
    glUniform1f(alpha, 1.0f);
    glBindVertexArray(backdrop.array);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, flag);
    glUniform1f(alpha, 0.93f);
    glBindVertexArray(front.array);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    SDL_GL_SwapWindow(window);
    // Wavenel's pace: one frame each 16 ms at most.
    next += std::chrono::milliseconds(16);
    const auto now = Clock::now();
    if (next > now) {
      std::this_thread::sleep_until(next);
    } else {
      next = now;
    }
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
