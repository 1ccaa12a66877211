#pragma once
// What the render device needs of the window it draws in and of the GL
// context made on it: the few calls that differ between window systems.
// Each platform implements them (sdl/ on Linux).

#include <memory>
#include <optional>

#include "platform/graphics_drivers.h"

namespace wavenel {

class RenderWindow;

struct PixelSize {
  int width = 0, height = 0;
};

// A GL 3.3 core context on a render window's native window, which it keeps
// alive. Destroying it destroys the context.
class GlContext {
 public:
  GlContext() = default;
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;
  virtual ~GlContext() = default;

  // Makes the context current on its window, unless it is already.
  virtual bool makeCurrent() = 0;
  // Whether its window is still the render window's own: a renderer switch
  // makes the render window a new one, and what was drawn on the old is lost.
  virtual bool windowCurrent() const = 0;
  // The window's client area in window units, and its drawable in pixels
  // (more on a scaled display).
  virtual PixelSize windowSize() const = 0;
  virtual PixelSize drawableSize() const = 0;
  // Whether the window's back buffer keeps its pixels over a swap, as the
  // window system says or can be told to; asked with the context current.
  virtual bool keepsBackBufferOverSwaps() = 0;
  // Shows the back buffer.
  virtual void swapBuffers() = 0;
};

namespace gl_window {

// Makes a context on the window's native window, for the renderer the
// window has loaded, with no wait for the display's refresh (the shell
// paces frames itself). It is current then. Null when none can be made.
std::unique_ptr<GlContext> createContext(RenderWindow& window);

// The display's current mode; all zero when it cannot be read.
DisplayModeInfo currentMode(int display);
// Whether the display offers the mode (size and bits per pixel).
bool offersMode(int display, const DisplayModeInfo& mode);
// Covers the display with the window in the mode (the desktop's when none
// is given or the display lacks it), or gives the window back its frame.
void applyFullScreen(RenderWindow& window, int display, bool fullScreen, const std::optional<DisplayModeInfo>& mode);

}  // namespace gl_window
}  // namespace wavenel
