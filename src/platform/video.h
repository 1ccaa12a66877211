#pragma once
// The video system and the GL renderers the machine offers.
//
// A renderer is chosen when the GL library is loaded (Mesa reads its driver
// choice then), so switching renderers needs every GL window closed; the
// render window re-creates its window for that (render_window.h).

#include <optional>
#include <string>
#include <vector>

namespace wavenel {

// The system's default GL driver, Mesa's llvmpipe forced (the RGB software
// rasterizer) and Mesa's softpipe forced (the reference rasterizer).
enum class RendererKind { Default, Rgb, Reference };

struct RendererInfo {
  RendererKind kind = RendererKind::Default;
  bool available = false;   // a 3.3 core context could be made
  std::string renderer;     // GL_RENDERER
  bool hardware = false;    // not a software rasterizer
  bool s3tc = false;        // GL_EXT_texture_compression_s3tc
  int maxTextureUnits = 0;  // fragment texture image units
  int maxTextureSize = 0;   // texels
};

// Starts the video system (on Linux SDL's, GL through EGL, so that the
// renderer can be chosen at load time) and installs its message presenter.
// Returns whether a display is available; safe to call again.
bool initVideo();
// Makes a later initVideo draw off screen when no display is named, so
// that pictures can be made on a machine without one.
void drawOffScreenWithoutDisplay();
bool videoAvailable();
// Lets the window system blank and power down the display while the
// program runs (allow), or keeps it awake.
void allowScreenBlanking(bool allow);

// Makes the X display of that name the one this process (and what it
// starts) shows on, as $DISPLAY would; before the video system starts.
void useDisplay(const std::string& name);
// Makes the run show on this window system ("x11" or "wayland") whatever
// the environment names; before displayProblem.
void useWindowSystem(const std::string& name);
// Why the display the run is to show on cannot be reached, naming it, or
// nothing when it can. Asked before anything is shown: without this, the
// video layer would quietly fall back to drawing off screen. It settles
// the window system: a Wayland compositor when $WAYLAND_DISPLAY is set,
// an X display when $DISPLAY is, the session's kind when both are.
std::optional<std::string> displayProblem();
// Whether the run may draw into another program's window (an X window
// named by its id); a Wayland client sees only its own surfaces.
bool foreignWindowsReachable();

// The renderers, probed once per run on a hidden window and kept.
const std::vector<RendererInfo>& probeRenderers();
bool isSoftwareRendererName(const std::string& renderer);
// Whether a context whose GL_RENDERER is renderer really runs kind: a
// forced driver that Mesa did not honour is not that device.
bool rendererHonoured(RendererKind kind, const std::string& renderer);

}  // namespace wavenel
