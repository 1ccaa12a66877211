#include "platform/video.h"

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_window.h"
#include "platform/render_window.h"
#include "platform/win32/win32_message_box.h"

#include <windows.h>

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

// The system's GL driver, on a hidden window of the saver's class.
RendererInfo probeDefault() {
  RendererInfo info;
  RenderWindow window("probe", 0, 0, 16, 16);
  if (!window.valid()) return info;
  const std::unique_ptr<GlContext> context = gl_window::createContext(window);
  if (!context) return info;
  readRendererInfo(info);
  info.available = true;
  return info;
}

}  // namespace

// The desktop is always there; what it has is the system's message boxes.
bool initVideo() {
  VideoState& s = videoState();
  if (s.tried) return s.available;
  s.tried = true;
  win32::installMessagePresenter();
  s.available = GetDesktopWindow() != nullptr && GetSystemMetrics(SM_CXSCREEN) > 0;
  return s.available;
}

// Every run draws on the desktop: there is no other place to draw.
void drawOffScreenWithoutDisplay() {}

bool videoAvailable() { return videoState().available; }

// The thread's request keeps the display on until the run allows blanking
// again (or ends).
void allowScreenBlanking(bool allow) {
  SetThreadExecutionState(allow ? ES_CONTINUOUS : ES_CONTINUOUS | ES_DISPLAY_REQUIRED);
}

void useDisplay(const std::string&) {}  // one desktop: no display to name

void useWindowSystem(const std::string&) {}  // the system's own windows only

std::optional<std::string> displayProblem() { return std::nullopt; }

bool foreignWindowsReachable() { return true; }

// A WGL context runs whatever GL driver the system has, chosen by the
// system: one renderer. It is the RGB software rasterizer when it is a
// software one; the reference rasterizer cannot be had.
bool rendererHonoured(RendererKind kind, const std::string& renderer) {
  switch (kind) {
    case RendererKind::Default:
      return true;
    case RendererKind::Rgb:
      return isSoftwareRendererName(renderer);
    case RendererKind::Reference:
      break;
  }
  return false;
}

const std::vector<RendererInfo>& probeRenderers() {
  static std::vector<RendererInfo> renderers;
  static bool probed = false;
  if (probed || !initVideo()) return renderers;
  probed = true;
  const RendererInfo defaults = probeDefault();
  renderers.push_back(defaults);
  RendererInfo rgb;
  if (defaults.available && rendererHonoured(RendererKind::Rgb, defaults.renderer)) rgb = defaults;
  rgb.kind = RendererKind::Rgb;
  renderers.push_back(rgb);
  RendererInfo reference;
  reference.kind = RendererKind::Reference;
  renderers.push_back(reference);
  return renderers;
}

}  // namespace wavenel
