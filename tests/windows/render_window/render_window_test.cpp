// The render window as a real Win32 window: its class and title, the
// frame insets its rectangles promise in each style, stacking, its icon,
// its place inside another window, and a GL 3.3 core context on it that
// draws what it is asked to.
//
// WAVENEL_PROBE_HOLD_MS keeps the cleared window on screen, for a capture
// of the display (windows/support/hold_for_capture.h).
#include "platform/render_window.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/event_pump.h"
#include "platform/gl/gl_api.h"
#include "platform/gl/gl_window.h"
#include "platform/win32/window_id.h"
#include "support/wait_until.h"
#include "windows/support/hold_for_capture.h"

#include <windows.h>

namespace wavenel {
namespace {

void pumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

HWND hwndOf(const RenderWindow& window) { return win32::windowOfId(window.windowId()); }

Rect systemWindowRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return Rect{r.left, r.top, r.right, r.bottom};
}

std::string describe(const Rect& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

TEST(RenderWindow, IsAHiddenSaverWindowWithItsTitleUntilShown) {
  RenderWindow window("Wavenel \xC3\xA9t\xC3\xA9", 50, 50, 328, 267);  // UTF-8
  ASSERT_TRUE(window.valid());
  const HWND handle = hwndOf(window);
  ASSERT_TRUE(IsWindow(handle));
  std::array<wchar_t, 64> name{};
  GetClassNameW(handle, name.data(), int(name.size()));
  EXPECT_EQ(std::wstring(name.data()), L"Flags_Window");
  GetWindowTextW(handle, name.data(), int(name.size()));
  EXPECT_EQ(std::wstring(name.data()), L"Wavenel \u00e9t\u00e9");
  EXPECT_EQ(nativeWindowOf(window.windowId()), reinterpret_cast<std::uintptr_t>(handle));

  EXPECT_FALSE(window.visible());
  EXPECT_FALSE(IsWindowVisible(handle));
  window.show();
  pumpMessages();
  EXPECT_TRUE(window.visible());
  EXPECT_TRUE(IsWindowVisible(handle));
  window.hide();
  EXPECT_FALSE(window.visible());

  // Closing is the shell's to decide: a close request leaves the window.
  SendMessageW(handle, WM_CLOSE, 0, 0);
  EXPECT_TRUE(window.valid());
  EXPECT_TRUE(IsWindow(handle));
}

// The outer rectangle asked for comes back, with the client area inside
// the fixed insets (none for a pop-up), whatever frame the system draws.
TEST(RenderWindow, RectanglesKeepTheInsetsInEveryStyleAndSize) {
  struct Case {
    const char* what;
    bool popup;
    Rect outer;
  };
  const Case cases[] = {
      {"the window's first place", false, {50, 50, 378, 317}},
      {"a larger framed window", false, {10, 20, 650, 527}},
      {"a pop-up covering the display", true, {0, 0, 1280, 720}},
      {"a small pop-up", true, {100, 80, 420, 320}},
      {"a framed window narrower than its caption", false, {0, 0, 72, 91}},
      {"framed again", false, {60, 40, 388, 307}},
  };
  RenderWindow window("Wavenel", 50, 50, 328, 267);
  ASSERT_TRUE(window.valid());
  window.show();
  const HWND handle = hwndOf(window);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window.setStyle(WindowStyle{c.popup});
    window.setWindowRect(c.outer);
    pumpMessages();
    EXPECT_EQ(window.style().popup, c.popup);
    const LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
    EXPECT_EQ((style & WS_POPUP) != 0, c.popup);
    EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, !c.popup);
    EXPECT_EQ((style & WS_THICKFRAME) != 0, !c.popup);
    EXPECT_TRUE(style & WS_VISIBLE) << "a change of style keeps the window shown";

    EXPECT_EQ(describe(window.windowRect()), describe(c.outer));
    const Rect client = c.popup ? c.outer
                                : Rect{c.outer.left + kFrameLeft, c.outer.top + kFrameTop, c.outer.right - kFrameRight,
                                       c.outer.bottom - kFrameBottom};
    EXPECT_EQ(describe(window.clientScreenRect()), describe(client));
    EXPECT_EQ(describe(window.clientRect()), describe(Rect{0, 0, client.width(), client.height()}));
    // The system's own view: the client area where the insets say, and a
    // real frame around it (the pop-up has none).
    RECT systemClient{};
    GetClientRect(handle, &systemClient);
    EXPECT_EQ(systemClient.right, client.width());
    EXPECT_EQ(systemClient.bottom, client.height());
    const Rect frame = systemWindowRect(handle);
    if (c.popup) {
      EXPECT_EQ(describe(frame), describe(client));
    } else {
      EXPECT_LT(frame.top, client.top);
      EXPECT_LE(frame.left, client.left);
      EXPECT_GE(frame.right, client.right);
      EXPECT_GE(frame.bottom, client.bottom);
    }
  }
}

TEST(RenderWindow, TopmostAndIconReachTheSystem) {
  RenderWindow window("Wavenel", 50, 50, 328, 267);
  ASSERT_TRUE(window.valid());
  const HWND handle = hwndOf(window);
  const auto topmost = [&] { return (GetWindowLongPtrW(handle, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
  EXPECT_FALSE(topmost());
  window.setTopmost(true);
  EXPECT_TRUE(window.topmost());
  EXPECT_TRUE(topmost());
  window.setTopmost(false);
  EXPECT_FALSE(topmost());

  EXPECT_EQ(SendMessageW(handle, WM_GETICON, ICON_BIG, 0), 0);
  // A wrong pixel count is no icon.
  window.setIcon(std::vector<std::uint32_t>(15, 0xFF00FF00u), 4, 4);
  EXPECT_EQ(SendMessageW(handle, WM_GETICON, ICON_BIG, 0), 0);
  window.setIcon(std::vector<std::uint32_t>(16 * 16, 0xFF00FF00u), 16, 16);
  const auto icon = reinterpret_cast<HICON>(SendMessageW(handle, WM_GETICON, ICON_BIG, 0));
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP colour{};
  GetObjectW(info.hbmColor, sizeof(colour), &colour);
  EXPECT_EQ(colour.bmWidth, 16);
  EXPECT_EQ(colour.bmHeight, 16);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  EXPECT_NE(SendMessageW(handle, WM_GETICON, ICON_SMALL, 0), 0);
}

// The next record the pump has of a kind, waiting up to a few seconds.
bool nextOf(EventPump& pump, MessageKind kind, WindowMessage& m) {
  bool quit = false;
  int code = 0;
  const auto end = std::chrono::steady_clock::now() + test::kPatience;
  while (std::chrono::steady_clock::now() < end) {
    if (!pump.next(m, false, quit, code)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    else if (m.kind == kind) return true;
  }
  return false;
}

// The event pump takes the window by its id and sees what Windows sends it.
TEST(RenderWindow, TheEventPumpSeesItsSizeChanges) {
  RenderWindow window("Wavenel", 50, 50, 328, 267);
  ASSERT_TRUE(window.valid());
  window.show();
  EventPump pump;
  pump.setWindow(window.windowId());
  window.setWindowRect(Rect{40, 40, 448, 347});
  WindowMessage m;
  bool sized = false;
  while (!sized && nextOf(pump, MessageKind::Size, m)) sized = m.x == 400 && m.y == 280;
  EXPECT_TRUE(sized) << "no size message of the new client area; the last " << m.x << " x " << m.y;
  // A close request reaches the shell (as the close box's command); the
  // window stays.
  PostMessageW(hwndOf(window), WM_CLOSE, 0, 0);
  ASSERT_TRUE(nextOf(pump, MessageKind::SysCommand, m));
  EXPECT_EQ(m.param, static_cast<std::uint32_t>(SysCommandKind::Close));
  EXPECT_TRUE(window.valid());
}

std::array<int, 3> pixelAt(int x, int y) {
  std::array<unsigned char, 4> rgba{};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return {rgba[0], rgba[1], rgba[2]};
}

// The colour window_on_display.py looks for in the capture.
constexpr std::array<int, 3> kClear{51, 153, 102};

// A parent window of this test: what the display properties' preview is.
class ParentWindow {
 public:
  ParentWindow(int width, int height) {
    static const bool registered = [] {
      WNDCLASSEXW description{};
      description.cbSize = sizeof(description);
      description.lpfnWndProc = DefWindowProcW;
      description.hInstance = GetModuleHandleW(nullptr);
      description.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
      description.lpszClassName = L"WavenelPreviewParent";
      return RegisterClassExW(&description) != 0;
    }();
    if (!registered) return;
    RECT frame{0, 0, width, height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    handle_ = CreateWindowExW(0, L"WavenelPreviewParent", L"Wavenel preview parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              700, 60, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  }
  ~ParentWindow() { destroy(); }
  ParentWindow(const ParentWindow&) = delete;
  ParentWindow& operator=(const ParentWindow&) = delete;
  HWND handle() const { return handle_; }
  std::uint64_t id() const { return reinterpret_cast<std::uintptr_t>(handle_); }
  void resizeClient(int width, int height) {
    RECT frame{0, 0, width, height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos(handle_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void destroy() {
    if (handle_) DestroyWindow(handle_);
    handle_ = nullptr;
  }

 private:
  HWND handle_ = nullptr;
};

TEST(RenderWindow, EmbeddedItFillsItsParentAndFollowsItsSize) {
  ParentWindow parent(152, 112);
  ASSERT_NE(parent.handle(), nullptr);
  RenderWindow window("Wavenel", 50, 50, 328, 267);
  ASSERT_TRUE(window.valid());
  EXPECT_FALSE(window.embedInto(0x7FFF0000u)) << "no such window";
  EXPECT_FALSE(window.embedded());

  ASSERT_TRUE(window.embedInto(parent.id()));
  EXPECT_TRUE(window.embedded());
  const HWND handle = hwndOf(window);
  EXPECT_EQ(GetParent(handle), parent.handle());
  EXPECT_TRUE(GetWindowLongPtrW(handle, GWL_STYLE) & WS_CHILD);
  window.show();
  pumpMessages();
  EXPECT_EQ(describe(window.clientRect()), describe(Rect{0, 0, 152, 112}));
  POINT parentOrigin{0, 0};
  ClientToScreen(parent.handle(), &parentOrigin);
  EXPECT_EQ(describe(window.clientScreenRect()),
            describe(Rect{parentOrigin.x, parentOrigin.y, parentOrigin.x + 152, parentOrigin.y + 112}));

  // Placement, style and stacking requests are the parent's business.
  window.setWindowRect(Rect{0, 0, 640, 480});
  window.setStyle(WindowStyle{false});
  window.setTopmost(true);
  EXPECT_EQ(describe(window.clientRect()), describe(Rect{0, 0, 152, 112}));
  EXPECT_TRUE(window.style().popup);
  EXPECT_FALSE(GetWindowLongPtrW(handle, GWL_EXSTYLE) & WS_EX_TOPMOST);

  // A GL context draws in it (what the display shows of a GL child is
  // Wine's business: black, under Wine 8 on X).
  {
    std::unique_ptr<GlContext> context = gl_window::createContext(window);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->windowSize().width, 152);
    glViewport(0, 0, 152, 112);
    glClearColor(0.2f, 0.6f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    EXPECT_EQ(pixelAt(76, 56), kClear);
  }

  parent.resizeClient(200, 150);
  EXPECT_TRUE(window.followParent());
  EXPECT_EQ(describe(window.clientRect()), describe(Rect{0, 0, 200, 150}));

  // The parent takes the child with it when it goes.
  parent.destroy();
  EXPECT_FALSE(window.followParent());
  EXPECT_FALSE(window.valid());
  EXPECT_FALSE(IsWindow(handle));
}

TEST(GlContext, ClearsTheRenderWindowInACoreContext) {
  RenderWindow window(WAVENEL_RENDER_WINDOW_TITLE, 40, 40, 328, 267);
  ASSERT_TRUE(window.valid());
  window.show();
  pumpMessages();
  std::unique_ptr<GlContext> context = gl_window::createContext(window);
  ASSERT_NE(context, nullptr);
  EXPECT_TRUE(context->makeCurrent());
  EXPECT_TRUE(context->windowCurrent());
  GLint major = 0, minor = 0, profile = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  EXPECT_GE(major * 10 + minor, 33);
  EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
  const PixelSize size = context->windowSize();
  EXPECT_EQ(size.width, 320);
  EXPECT_EQ(size.height, 240);
  EXPECT_EQ(context->drawableSize().width, size.width);
  EXPECT_EQ(context->drawableSize().height, size.height);

  const auto draw = [&] {
    glViewport(0, 0, size.width, size.height);
    glClearColor(kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  };
  draw();
  glFinish();
  EXPECT_EQ(pixelAt(size.width / 2, size.height / 2), kClear);
  EXPECT_EQ(pixelAt(0, 0), kClear);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  context->swapBuffers();
  pumpMessages();

  test::holdForCapture([&] {
    draw();
    context->swapBuffers();
    pumpMessages();
  });
  context.reset();
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

TEST(GlContext, OneRendererIsListedAsWhatItIs) {
  const std::vector<RendererInfo>& renderers = probeRenderers();
  ASSERT_EQ(renderers.size(), 3u);
  const RendererInfo& system = renderers[0];
  ASSERT_TRUE(system.available) << "no GL 3.3 core context on a hidden window";
  EXPECT_FALSE(system.renderer.empty());
  EXPECT_GE(system.maxTextureUnits, 2);
  EXPECT_GE(system.maxTextureSize, 1024);
  // Under Wine: Mesa's llvmpipe through GLX, a software rasterizer.
  EXPECT_EQ(renderers[1].available, !system.hardware);
  EXPECT_FALSE(renderers[2].available) << "the system's GL cannot be forced to another driver";

  RenderWindow window("Wavenel", 50, 50, 328, 267);
  EXPECT_TRUE(window.useRenderer(RendererKind::Default));
  EXPECT_EQ(window.useRenderer(RendererKind::Rgb), renderers[1].available);
  EXPECT_FALSE(window.useRenderer(RendererKind::Reference));
  EXPECT_TRUE(rendererHonoured(RendererKind::Default, system.renderer));
  EXPECT_FALSE(rendererHonoured(RendererKind::Reference, system.renderer));

  const std::vector<GraphicsDriverInfo> drivers = enumerateGraphicsDrivers();
  ASSERT_FALSE(drivers.empty());
  for (const GraphicsDriverInfo& driver : drivers) {
    ASSERT_EQ(driver.devices.size(), 1u) << driver.description;
    const GraphicsDeviceInfo& device = driver.devices[0];
    EXPECT_EQ(device.renderer, system.hardware ? RendererKind::Default : RendererKind::Rgb);
    EXPECT_EQ(device.hardware.flags != 0, system.hardware);
    ASSERT_TRUE(findGraphicsDevice(device.guid));
    EXPECT_EQ(findGraphicsDevice(device.guid)->name, device.name);
  }
  EXPECT_FALSE(findGraphicsDevice(kRefDeviceGuid));
}

TEST(Displays, ModesAndTheCurrentModeAreTheDesktops) {
  const std::vector<GraphicsDriverInfo> drivers = enumerateGraphicsDrivers();
  ASSERT_FALSE(drivers.empty());
  const GraphicsDriverInfo& primary = drivers[0];
  EXPECT_FALSE(primary.guid) << "the primary display driver has no id";
  EXPECT_EQ(primary.name, "display");
  EXPECT_FALSE(primary.description.empty());
  EXPECT_EQ(primary.displayIndex, 0);
  EXPECT_EQ(displayIndexOf(nullptr), 0);
  EXPECT_NE(primary.monitor, 0u);
  EXPECT_TRUE(primary.hardwareCaps.caps2 & DDCAPS2_CANRENDERWINDOWED);
  for (std::size_t i = 1; i < drivers.size(); ++i) {
    ASSERT_TRUE(drivers[i].guid);
    EXPECT_EQ(displayIndexOf(&*drivers[i].guid), int(i));
  }

  // What the desktop shows now, as the system's metrics and its DC say.
  HDC screen = GetDC(nullptr);
  const DisplayModeInfo system{std::uint32_t(GetSystemMetrics(SM_CXSCREEN)),
                               std::uint32_t(GetSystemMetrics(SM_CYSCREEN)),
                               std::uint32_t(GetDeviceCaps(screen, BITSPIXEL)), 0};
  ReleaseDC(nullptr, screen);
  const DisplayModeInfo current = gl_window::currentMode(0);
  EXPECT_EQ(current.width, system.width);
  EXPECT_EQ(current.height, system.height);
  EXPECT_EQ(current.bitsPerPixel, system.bitsPerPixel);
  EXPECT_EQ(primary.desktop.width, system.width);
  EXPECT_EQ(primary.desktop.height, system.height);
  EXPECT_EQ(desktopDisplayMode(nullptr), primary.desktop);

  ASSERT_FALSE(primary.modes.empty());
  std::printf("%s (%s): %zu modes, now %ux%ux%u\n", primary.description.c_str(), primary.name.c_str(),
              primary.modes.size(), current.width, current.height, current.bitsPerPixel);
  for (const DisplayModeInfo& m : primary.modes) std::printf("  %ux%ux%u %u Hz\n", m.width, m.height, m.bitsPerPixel, m.refreshRate);
  const auto listed = [&](const DisplayModeInfo& m) {
    return std::any_of(primary.modes.begin(), primary.modes.end(), [&](const DisplayModeInfo& l) {
      return l.width == m.width && l.height == m.height && l.bitsPerPixel == m.bitsPerPixel;
    });
  };
  EXPECT_TRUE(listed(current)) << "the current mode is among the display's modes";
  for (std::size_t i = 0; i < primary.modes.size(); ++i) {
    const DisplayModeInfo& m = primary.modes[i];
    EXPECT_GT(m.width, 0u);
    EXPECT_GT(m.height, 0u);
    EXPECT_TRUE(m.bitsPerPixel == 8 || m.bitsPerPixel == 16 || m.bitsPerPixel == 24 || m.bitsPerPixel == 32)
        << m.bitsPerPixel;
    EXPECT_TRUE(gl_window::offersMode(0, m));
    EXPECT_EQ(std::count(primary.modes.begin(), primary.modes.end(), m), 1) << "each mode once";
  }
  EXPECT_FALSE(gl_window::offersMode(0, DisplayModeInfo{123, 45, 32, 0}));
  EXPECT_FALSE(gl_window::offersMode(int(drivers.size()), current)) << "no such display";
  EXPECT_EQ(gl_window::currentMode(int(drivers.size())), DisplayModeInfo{});
}

// Full screen in the desktop's mode covers the display with the client
// area, and changes no mode; windowed leaves the mode as it is.
TEST(Displays, FullScreenInTheDesktopModeCoversTheDisplay) {
  RenderWindow window("Wavenel", 50, 50, 328, 267);
  ASSERT_TRUE(window.valid());
  window.show();
  const DisplayModeInfo before = gl_window::currentMode(0);
  window.setStyle(WindowStyle{true});
  gl_window::applyFullScreen(window, 0, true, std::nullopt);
  pumpMessages();
  EXPECT_EQ(gl_window::currentMode(0), before);
  EXPECT_EQ(describe(window.clientScreenRect()),
            describe(Rect{0, 0, std::int32_t(before.width), std::int32_t(before.height)}));
  // A mode the display lacks is the desktop's.
  gl_window::applyFullScreen(window, 0, true, DisplayModeInfo{123, 45, 32, 0});
  EXPECT_EQ(gl_window::currentMode(0), before);
  gl_window::applyFullScreen(window, 0, false, std::nullopt);
  EXPECT_EQ(gl_window::currentMode(0), before);
}

// Another mode of the display is taken for the run, and going windowed
// puts the desktop's back.
TEST(Displays, FullScreenInAnotherModeChangesItUntilWindowed) {
  const DisplayModeInfo before = gl_window::currentMode(0);
  DisplayModeInfo other = before;
  other.bitsPerPixel = before.bitsPerPixel == 16 ? 32 : 16;
  other.refreshRate = 0;
  if (!gl_window::offersMode(0, other)) GTEST_SKIP() << "the display has one depth only";
  // Whatever fails, the desktop's mode comes back for the tests after.
  struct DesktopModeBack {
    ~DesktopModeBack() { ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr); }
  } desktopModeBack;
  RenderWindow window("Wavenel", 50, 50, 328, 267);
  ASSERT_TRUE(window.valid());
  window.setStyle(WindowStyle{true});
  window.show();
  gl_window::applyFullScreen(window, 0, true, other);
  const DisplayModeInfo during = gl_window::currentMode(0);
  gl_window::applyFullScreen(window, 0, false, std::nullopt);
  const DisplayModeInfo after = gl_window::currentMode(0);
  EXPECT_EQ(during.bitsPerPixel, other.bitsPerPixel);
  EXPECT_EQ(during.width, other.width);
  EXPECT_EQ(after.bitsPerPixel, before.bitsPerPixel);
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(after.height, before.height);
}

}  // namespace
}  // namespace wavenel
