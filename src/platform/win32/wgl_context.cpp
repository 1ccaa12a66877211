// The render device's window and context calls over WGL: a GL 3.3 core
// context made through WGL_ARB_create_context, display modes from the
// display settings calls.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/gl_window.h"
#include "platform/render_window.h"
#include "platform/win32/display_settings.h"
#include "platform/win32/gl_loader.h"
#include "platform/win32/native_window.h"
#include "platform/win32/wgl_context.h"

namespace wavenel {
namespace {

// A WGL context, deleted with its owner.
class WglHandle {
 public:
  explicit WglHandle(HGLRC context = nullptr) : context_(context) {}
  ~WglHandle() { reset(); }
  WglHandle(const WglHandle&) = delete;
  WglHandle& operator=(const WglHandle&) = delete;
  HGLRC get() const { return context_; }
  HGLRC release() {
    HGLRC context = context_;
    context_ = nullptr;
    return context;
  }
  void reset() {
    if (!context_) return;
    if (wglGetCurrentContext() == context_) wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context_);
    context_ = nullptr;
  }

 private:
  HGLRC context_;
};

class WglContext final : public GlContext {
 public:
  WglContext(std::shared_ptr<NativeWindow> window, HGLRC context) : window_(std::move(window)), context_(context) {}

  bool makeCurrent() override {
    if (wglGetCurrentContext() == context_.get() && wglGetCurrentDC() == window_->dc) return true;
    return window_->dc && wglMakeCurrent(window_->dc, context_.get());
  }
  bool windowCurrent() const override { return window_->current; }
  PixelSize windowSize() const override {
    RECT client{};
    if (window_->window) GetClientRect(window_->window, &client);
    return PixelSize{client.right, client.bottom};
  }
  // The program is not aware of display scaling: the system scales its
  // window as a whole, and a window unit is a pixel of the drawable.
  PixelSize drawableSize() const override { return windowSize(); }
  // As the pixel format says: a swap by copy keeps the back buffer.
  bool keepsBackBufferOverSwaps() override {
    PIXELFORMATDESCRIPTOR format{};
    const int index = window_->dc ? GetPixelFormat(window_->dc) : 0;
    return index > 0 && DescribePixelFormat(window_->dc, index, sizeof(format), &format) &&
           (format.dwFlags & PFD_SWAP_COPY) != 0;
  }
  void swapBuffers() override {
    if (window_->dc) SwapBuffers(window_->dc);
  }

 private:
  std::shared_ptr<NativeWindow> window_;  // outlives the context
  WglHandle context_;
};

// A window takes its pixel format once.
bool setPixelFormat(NativeWindow& window) {
  if (window.pixelFormatSet) return true;
  const PIXELFORMATDESCRIPTOR format = win32::glPixelFormat();
  const int index = ChoosePixelFormat(window.dc, &format);
  window.pixelFormatSet = index > 0 && SetPixelFormat(window.dc, index, &format);
  return window.pixelFormatSet;
}

bool hasWglExtension(HDC dc, const char* name) {
  if (!win32::wglCommandLoaded("wglGetExtensionsStringARB")) return false;
  const char* list = wglGetExtensionsStringARB(dc);
  if (!list) return false;
  const std::size_t length = std::strlen(name);
  for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
    const bool starts = at == list || at[-1] == ' ';
    if (starts && (at[length] == ' ' || at[length] == '\0')) return true;
  }
  return false;
}

// wglCreateContextAttribsARB is a context's command: a plain context on
// the same DC reaches it.
HGLRC createCoreContext(HDC dc) {
  {
    WglHandle plain(wglCreateContext(dc));
    if (!plain.get() || !wglMakeCurrent(dc, plain.get())) return nullptr;
    win32::loadWglCommands();
  }
  if (!win32::wglCommandLoaded("wglCreateContextAttribsARB")) return nullptr;
  return wglCreateContextAttribsARB(dc, nullptr, win32::kCoreContextAttributes);
}

std::wstring deviceOf(int display) {
  std::optional<win32::DesktopDisplay> found = win32::desktopDisplay(display);
  return found ? found->device : std::wstring();
}

DisplayModeInfo desktopModeOf(const std::wstring& device) {
  std::optional<DEVMODEW> mode = win32::settingsOf(device, ENUM_REGISTRY_SETTINGS);
  if (!mode) mode = win32::settingsOf(device, ENUM_CURRENT_SETTINGS);
  return mode ? win32::modeOf(*mode) : DisplayModeInfo{};
}

bool sameMode(const DisplayModeInfo& a, const DisplayModeInfo& b) {
  return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel;
}

// The areas of every display but the scene's, as they are now.
std::vector<RECT> areasBeside(int scene) {
  std::vector<RECT> areas;
  const std::vector<win32::DesktopDisplay> displays = win32::desktopDisplays();
  for (std::size_t i = 0; i < displays.size(); ++i)
    if (static_cast<int>(i) != scene && displays[i].monitor) areas.push_back(displays[i].area);
  return areas;
}

// The other displays go black under their cover windows for a full-screen
// run of a window of its own; a preview or a windowed run has none.
void coverOtherDisplays(RenderWindow& window, int display, bool fullScreen) {
  const std::shared_ptr<NativeWindow>& handle = window.handle();
  if (!handle || !handle->window) return;
  if (fullScreen && !window.embedded()) handle->covers.cover(handle->window, areasBeside(display));
  else handle->covers.clear();
}

}  // namespace

namespace gl_window {

std::unique_ptr<GlContext> createContext(RenderWindow& window) {
  std::shared_ptr<NativeWindow> handle = window.handle();
  if (!handle || !handle->window || !setPixelFormat(*handle)) return nullptr;
  WglHandle context(createCoreContext(handle->dc));
  if (!context.get() || !wglMakeCurrent(handle->dc, context.get()) || !win32::loadGlCommands().empty())
    return nullptr;
  // No wait for the display's refresh: the shell paces frames itself.
  if (win32::wglCommandLoaded("wglSwapIntervalEXT") && hasWglExtension(handle->dc, "WGL_EXT_swap_control"))
    wglSwapIntervalEXT(0);
  return std::make_unique<WglContext>(std::move(handle), context.release());
}

DisplayModeInfo currentMode(int display) {
  const std::optional<DEVMODEW> mode = win32::settingsOf(deviceOf(display), ENUM_CURRENT_SETTINGS);
  return mode ? win32::modeOf(*mode) : DisplayModeInfo{};
}

bool offersMode(int display, const DisplayModeInfo& mode) {
  const std::wstring device = deviceOf(display);
  return !device.empty() && win32::findMode(device, mode).has_value();
}

// Full screen takes the display mode for the run only (the desktop gets
// its own back when the program ends, whatever happens); windowed puts the
// desktop's mode back when the run changed it.
void applyFullScreen(RenderWindow& window, int display, bool fullScreen, const std::optional<DisplayModeInfo>& wanted) {
  const std::optional<win32::DesktopDisplay> target = win32::desktopDisplay(display);
  if (!target) return;
  const DisplayModeInfo desktop = desktopModeOf(target->device);
  const DisplayModeInfo current = currentMode(display);
  if (!fullScreen) {
    coverOtherDisplays(window, display, false);
    if (!sameMode(current, desktop)) ChangeDisplaySettingsExW(target->device.c_str(), nullptr, nullptr, 0, nullptr);
    return;
  }
  std::optional<DEVMODEW> mode = wanted ? win32::findMode(target->device, *wanted) : std::nullopt;
  if (!mode) mode = win32::findMode(target->device, desktop);
  if (mode && !sameMode(win32::modeOf(*mode), current)) {
    mode->dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | (mode->dmDisplayFrequency > 1 ? DM_DISPLAYFREQUENCY : 0);
    ChangeDisplaySettingsExW(target->device.c_str(), &*mode, nullptr, CDS_FULLSCREEN, nullptr);
  }
  // The client area covers the display where it is now.
  const std::optional<win32::DesktopDisplay> changed = win32::desktopDisplay(display);
  const RECT area = changed ? changed->area : target->area;
  Rect outer{area.left, area.top, area.right, area.bottom};
  if (!window.style().popup) outer = Rect{outer.left - kFrameLeft, outer.top - kFrameTop, outer.right + kFrameRight,
                                          outer.bottom + kFrameBottom};
  window.setWindowRect(outer);
  coverOtherDisplays(window, display, true);
}

}  // namespace gl_window
}  // namespace wavenel
