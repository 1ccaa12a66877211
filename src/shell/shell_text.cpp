#include "shell/shell_text.h"

#include <algorithm>
#include <cstdio>

#include "shell/render_shell.h"
#include "settings/settings.h"

namespace wavenel {
namespace {

struct ShellTextState {
  std::uint32_t colour = kTextColour;
  bool nameFont = false;
  int framesCounted = 0;
  double lastUpdate = 0.0;  // seconds
  double framesPerSecond = 0.0;
};

ShellTextState& textState() {
  static ShellTextState state;
  return state;
}

// A value no row has (a hand-edited file) shows as the last.
const char* windName(WindMode mode) {
  const ModeRow<WindMode>* row = findMode(kWindModes, mode);
  return (row ? *row : std::end(kWindModes)[-1]).label;
}

}  // namespace

void drawShellText(RenderShell& shell, std::int32_t x, std::int32_t y, const std::string& text) {
  ShellTextState& t = textState();
  if (t.colour == kNameColour) shell.host().drawText(x + 1, y + 1, text, kShadowColour, t.nameFont);
  shell.host().drawText(x, y, text, t.colour, t.nameFont);
}

void measureShellText(RenderShell& shell, const std::string& text, std::int32_t& width, std::int32_t& height) {
  shell.host().measureText(text, textState().nameFont, width, height);
}

std::string statisticsLine(RenderShell& shell, double fps) {
  const RenderSize size = shell.environment().renderSize();
  const std::int32_t w = size.width, h = size.height, bpp = size.bitsPerPixel;
  const std::string device = shell.environment().deviceName();
  char line[512];
  if (!shell.tuningMode()) {
    std::snprintf(line, sizeof line, "%s %7.02f fps (%dx%dx%d) %s, %s", windName(settings().windMode), fps, w, h,
                  bpp, device.c_str(), kBuildText);
  } else {
    // The scene gives its part: "mesh: (p)CxR" before the rate and the
    // ambient, light, specular and wind values after the render size.
    std::string scene = shell.tuningStatistics();
    std::string mesh = scene.substr(0, scene.find('|'));
    std::string rest = scene.find('|') == std::string::npos ? "" : scene.substr(scene.find('|') + 1);
    std::snprintf(line, sizeof line, "%s %s %7.02f fps (%dx%dx%d) %s %s, %s", windName(settings().windMode),
                  mesh.c_str(), fps, w, h, bpp, rest.c_str(), device.c_str(), kBuildText);
  }
  return line;
}

void drawStatistics(RenderShell& shell) {
  ShellTextState& t = textState();
  ++t.framesCounted;
  const double now = shell.clock().now() * 0.001;
  if (now - t.lastUpdate > 0.2) {
    t.framesPerSecond = t.framesCounted / (now - t.lastUpdate);
    t.framesCounted = 0;
    t.lastUpdate = now;
  }
  drawShellText(shell, 5, 2, statisticsLine(shell, t.framesPerSecond));
}

void drawFlagName(RenderShell& shell) {
  ShellTextState& t = textState();
  const RenderSize size = shell.environment().renderSize();
  const std::int32_t W = size.width, H = size.height;
  const std::string name = shell.currentFlagTitle();
  t.colour = kNameColour;
  t.nameFont = true;
  std::int32_t w = 0, h = 0;
  measureShellText(shell, name, w, h);
  if (w <= W) {
    drawShellText(shell, std::max(2, W - w - 12), H - h - 3, name);
  } else if (std::size_t blank = name.find(' ', name.size() / 2); blank != std::string::npos) {
    // Two lines whose left edges line up.
    const std::string upper = name.substr(0, blank), lower = name.substr(blank + 1);
    std::int32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    measureShellText(shell, upper, w1, h1);
    measureShellText(shell, lower, w2, h2);
    // A part still wider than the screen starts at the left edge rather
    // than off it.
    const std::int32_t x = std::max(2, W - std::max(w1, w2) - 12);
    drawShellText(shell, x, H - h2 - 23, upper);
    drawShellText(shell, x, H - h2 - 3, lower);
  } else {
    drawShellText(shell, 2, H - h - 3, name);
  }
  t.nameFont = false;
  t.colour = kTextColour;
}

}  // namespace wavenel
