#pragma once
// Internal to the SDL layer: the window system a run shows on, an X
// display or a Wayland compositor, as the environment names them.

#include <optional>
#include <string>
#include <string_view>

namespace wavenel {

enum class WindowSystem { X11, Wayland };

// The variables that name the displays; null or empty for unset.
struct DisplayNames {
  const char* x = nullptr;            // $DISPLAY
  const char* wayland = nullptr;      // $WAYLAND_DISPLAY
  const char* sessionType = nullptr;  // $XDG_SESSION_TYPE
};

// The forced system; else Wayland when only $WAYLAND_DISPLAY is set, X when
// only $DISPLAY is, and when both are, the session's kind: Wayland for a
// "wayland" session, X for any other (XWayland serves X clients anyway).
// None when neither is set.
std::optional<WindowSystem> pickWindowSystem(const DisplayNames& names, std::optional<WindowSystem> forced);

// "x11" or "wayland", as the command line names them.
std::optional<WindowSystem> windowSystemNamed(std::string_view name);

// Why the Wayland compositor named by $WAYLAND_DISPLAY (or the default
// socket) cannot be reached, or nothing when it can.
std::optional<std::string> waylandProblem();

}  // namespace wavenel
