#include "platform/render_window.h"

#include <utility>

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

void RenderWindow::setIcon(std::vector<std::uint32_t> argb, int width, int height) {
  if (width <= 0 || height <= 0 || argb.size() != std::size_t(width) * std::size_t(height)) return;
  icon_ = std::move(argb);
  iconWidth_ = width;
  iconHeight_ = height;
  applyIcon();
}

}  // namespace wavenel
