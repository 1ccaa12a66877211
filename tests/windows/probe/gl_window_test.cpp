// A real Win32 window of the saver's class with a GL 3.3 core context made
// the way the saver makes one (a plain context first, to reach
// wglCreateContextAttribsARB), drawing a triangle with a shader and
// reading pixels back. Under Wine this goes through X and Mesa.
//
// WAVENEL_PROBE_HOLD_MS keeps the drawn window on screen after the check,
// for a capture of the display (windows/support/hold_for_capture.h).
#include "platform/win32/gl_loader.h"
#include "platform/win32/wgl_context.h"

#include <windows.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "windows/support/hold_for_capture.h"

namespace {

constexpr wchar_t kClassName[] = L"Flags_Window";
constexpr int kWidth = 320;
constexpr int kHeight = 240;

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

class WindowClass {
 public:
  WindowClass() {
    WNDCLASSEXW description{};
    description.cbSize = sizeof(description);
    description.style = CS_OWNDC;  // one DC for the window's life: the GL context's
    description.lpfnWndProc = windowProcedure;
    description.hInstance = GetModuleHandleW(nullptr);
    description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    description.lpszClassName = kClassName;
    atom_ = RegisterClassExW(&description);
  }
  ~WindowClass() {
    if (atom_) UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
  }
  WindowClass(const WindowClass&) = delete;
  WindowClass& operator=(const WindowClass&) = delete;
  bool registered() const { return atom_ != 0; }

 private:
  ATOM atom_ = 0;
};

class Window {
 public:
  Window() {
    RECT frame{0, 0, kWidth, kHeight};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    handle_ = CreateWindowExW(0, kClassName, WAVENEL_PROBE_TITLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  }
  ~Window() {
    if (handle_) DestroyWindow(handle_);
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  HWND handle() const { return handle_; }

 private:
  HWND handle_ = nullptr;
};

class Context {
 public:
  explicit Context(HGLRC handle) : handle_(handle) {}
  ~Context() {
    if (handle_) {
      if (wglGetCurrentContext() == handle_) wglMakeCurrent(nullptr, nullptr);
      wglDeleteContext(handle_);
    }
  }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  HGLRC handle() const { return handle_; }

 private:
  HGLRC handle_;
};

class Shader {
 public:
  Shader(GLenum kind, const char* source) : name_(glCreateShader(kind)) {
    glShaderSource(name_, 1, &source, nullptr);
    glCompileShader(name_);
  }
  ~Shader() { glDeleteShader(name_); }
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;
  GLuint name() const { return name_; }
  std::string log() const {
    std::array<char, 1024> text{};
    glGetShaderInfoLog(name_, static_cast<GLsizei>(text.size()), nullptr, text.data());
    return text.data();
  }
  bool compiled() const {
    GLint status = GL_FALSE;
    glGetShaderiv(name_, GL_COMPILE_STATUS, &status);
    return status == GL_TRUE;
  }

 private:
  GLuint name_;
};

// A GL object name, deleted with the object that holds it.
class GlObject {
 public:
  using Delete = void (*)(GLuint);
  GlObject(GLuint name, Delete remove) : name_(name), remove_(remove) {}
  ~GlObject() { remove_(name_); }
  GlObject(const GlObject&) = delete;
  GlObject& operator=(const GlObject&) = delete;
  GLuint name() const { return name_; }

 private:
  GLuint name_;
  Delete remove_;
};

GlObject makeBuffer() {
  GLuint name = 0;
  glGenBuffers(1, &name);
  return {name, [](GLuint n) { glDeleteBuffers(1, &n); }};
}

GlObject makeVertexArray() {
  GLuint name = 0;
  glGenVertexArrays(1, &name);
  return {name, [](GLuint n) { glDeleteVertexArrays(1, &n); }};
}

void pumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

std::array<int, 4> pixelAt(int x, int y) {
  std::array<unsigned char, 4> rgba{};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

void expectNear(const std::array<int, 4>& actual, const std::array<int, 4>& expected) {
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(actual[i], expected[i], 2) << "channel " << i;
  }
}

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
void main() { gl_Position = vec4(position, 0.0, 1.0); }
)";
const char* const kFragmentShader = R"(#version 330 core
out vec4 colour;
void main() { colour = vec4(1.0, 0.5, 0.0, 1.0); }
)";

TEST(GlWindow, CoreContextDrawsATriangleInASaverWindow) {
  WindowClass windowClass;
  ASSERT_TRUE(windowClass.registered()) << GetLastError();
  Window window;
  ASSERT_NE(window.handle(), nullptr) << GetLastError();
  pumpMessages();
  HDC dc = GetDC(window.handle());  // the class's own DC: released with the window

  // The pixel format the saver's windows take.
  const PIXELFORMATDESCRIPTOR format = wavenel::win32::glPixelFormat();
  const int index = ChoosePixelFormat(dc, &format);
  ASSERT_NE(index, 0) << GetLastError();
  ASSERT_TRUE(SetPixelFormat(dc, index, &format)) << GetLastError();

  // wglCreateContextAttribsARB is a context's command: reach it through a
  // plain context on the same DC first.
  {
    Context plain(wglCreateContext(dc));
    ASSERT_NE(plain.handle(), nullptr) << GetLastError();
    ASSERT_TRUE(wglMakeCurrent(dc, plain.handle()));
    wavenel::win32::loadWglCommands();
    wavenel::win32::loadGlCommands();
    std::printf("plain context GL_VERSION %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    if (wavenel::wgl::commandTable[1] != nullptr) {
      std::printf("WGL extensions %s\n", wglGetExtensionsStringARB(dc));
    }
  }
  ASSERT_NE(wavenel::wgl::commandTable[0], nullptr) << "no WGL_ARB_create_context";
  Context core(wglCreateContextAttribsARB(dc, nullptr, wavenel::win32::kCoreContextAttributes));
  ASSERT_NE(core.handle(), nullptr) << GetLastError();
  ASSERT_TRUE(wglMakeCurrent(dc, core.handle()));

  const auto missing = wavenel::win32::loadGlCommands();
  ASSERT_TRUE(missing.empty()) << missing.size() << " GL 3.3 commands missing, first " << missing.front();

  GLint major = 0, minor = 0, profile = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  std::printf("GL_VERSION %s\nGL_RENDERER %s\nGL_SHADING_LANGUAGE_VERSION %s\ncore profile %s, s3tc %s\n",
              reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)),
              (profile & GL_CONTEXT_CORE_PROFILE_BIT) ? "yes" : "no",
              wavenel::hasGlExtension("GL_EXT_texture_compression_s3tc") ? "yes" : "no");
  EXPECT_GE(major * 10 + minor, 33);
  EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);

  Shader vertex(GL_VERTEX_SHADER, kVertexShader);
  Shader fragment(GL_FRAGMENT_SHADER, kFragmentShader);
  ASSERT_TRUE(vertex.compiled()) << vertex.log();
  ASSERT_TRUE(fragment.compiled()) << fragment.log();
  const GlObject program(glCreateProgram(), glDeleteProgram);
  glAttachShader(program.name(), vertex.name());
  glAttachShader(program.name(), fragment.name());
  glLinkProgram(program.name());
  GLint linked = GL_FALSE;
  glGetProgramiv(program.name(), GL_LINK_STATUS, &linked);
  ASSERT_EQ(linked, GL_TRUE);

  // A triangle over the middle of the window, none of its corners.
  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.0f, 0.5f};
  const GlObject vertexArray = makeVertexArray();
  glBindVertexArray(vertexArray.name());
  const GlObject buffer = makeBuffer();
  glBindBuffer(GL_ARRAY_BUFFER, buffer.name());
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glEnableVertexAttribArray(0);

  glViewport(0, 0, kWidth, kHeight);
  glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glUseProgram(program.name());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glFinish();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  expectNear(pixelAt(kWidth / 2, kHeight / 2), {255, 128, 0, 255});
  expectNear(pixelAt(2, 2), {51, 102, 153, 255});
  expectNear(pixelAt(kWidth - 3, kHeight - 3), {51, 102, 153, 255});
  SwapBuffers(dc);
  pumpMessages();

  wavenel::test::holdForCapture([&] {
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    SwapBuffers(dc);
    pumpMessages();
  });

}

}  // namespace
