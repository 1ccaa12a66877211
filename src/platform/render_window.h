#pragma once
// The application window the render device draws into: a window whose
// frame is counted as fixed insets (as on the desktop the program was made
// for: 4 pixels left, right and below, 23 above) so that placement rules
// that add a frame to a client size give the same client size back.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render_types.h"
#include "platform/video.h"

namespace wavenel {

struct NativeWindow;  // the platform's own window and its GL context

inline constexpr int kFrameLeft = 4, kFrameRight = 4, kFrameTop = 23, kFrameBottom = 4;

// The style a window can be given: framed (resizable, with title bar) or a
// bare pop-up covering the screen.
struct WindowStyle {
  bool popup = false;
  friend bool operator==(const WindowStyle&, const WindowStyle&) = default;
};

class RenderWindow {
 public:
  // A hidden window whose outer rectangle is (x, y, x + width, y + height).
  RenderWindow(const std::string& title, int x, int y, int width, int height);
  ~RenderWindow();
  RenderWindow(const RenderWindow&) = delete;
  RenderWindow& operator=(const RenderWindow&) = delete;

  bool valid() const;
  void show();
  void hide();
  bool visible() const;

  // Client area (0, 0, width, height) and its place on the screen.
  Rect clientRect() const;
  Rect clientScreenRect() const;
  // The outer rectangle, frame included (no frame for a pop-up).
  Rect windowRect() const;
  // Moves and sizes the outer rectangle.
  void setWindowRect(const Rect& outer);
  WindowStyle style() const;
  void setStyle(WindowStyle style);
  void setTopmost(bool topmost);
  bool topmost() const { return topmost_; }
  // The icon the window system shows for the window (also once re-made):
  // width x height words of 0xAARRGGBB, top row first.
  void setIcon(std::vector<std::uint32_t> argb, int width, int height);
  // The id of the current window (it changes when the window is re-made).
  std::uint32_t windowId() const;

  // Makes this window a child of another program's X window (a screen
  // saver daemon's window or its settings preview) that it fills from
  // then on, also when re-made; placement, style and stacking requests
  // are ignored. False when that window does not exist.
  bool embedInto(std::uint64_t parent);
  bool embedded() const { return parent_ != 0; }
  // Follows the parent's size; false once the parent is gone.
  bool followParent();

  // For the render device: makes the GL library of kind current,
  // re-creating the window when another renderer was loaded.
  bool useRenderer(RendererKind kind);
  const std::shared_ptr<NativeWindow>& handle() const { return handle_; }

 private:
  void create(const Rect& outer, bool visible);
  // The outer rectangle of a client area in this style, and back: the
  // fixed insets around it.
  Rect frameFor(const Rect& client) const;
  Rect clientFor(const Rect& outer) const;
  bool reparent();
  void applyIcon();

  std::string title_;
  std::shared_ptr<NativeWindow> handle_;
  WindowStyle style_;
  bool topmost_ = false;
  std::uint64_t parent_ = 0;
  std::vector<std::uint32_t> icon_;
  int iconWidth_ = 0, iconHeight_ = 0;
};

}  // namespace wavenel
