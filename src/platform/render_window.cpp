#include "platform/render_window.h"

namespace wavenel {

Rect RenderWindow::frameFor(const Rect& c) const {
  if (style_.popup) return c;
  return Rect{c.left - kFrameLeft, c.top - kFrameTop, c.right + kFrameRight, c.bottom + kFrameBottom};
}

Rect RenderWindow::clientFor(const Rect& outer) const {
  if (style_.popup) return outer;
  return Rect{outer.left + kFrameLeft, outer.top + kFrameTop, outer.right - kFrameRight, outer.bottom - kFrameBottom};
}

Rect RenderWindow::windowRect() const { return frameFor(clientScreenRect()); }

WindowStyle RenderWindow::style() const { return style_; }

}  // namespace wavenel
