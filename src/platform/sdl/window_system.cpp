#include "platform/sdl/window_system.h"

#include <wayland-client-core.h>

#include <cstdlib>
#include <memory>

namespace wavenel {
namespace {

bool named(const char* value) { return value && *value; }

struct DisplayCloser {
  void operator()(wl_display* display) const { wl_display_disconnect(display); }
};

}  // namespace

std::optional<WindowSystem> pickWindowSystem(const DisplayNames& names, std::optional<WindowSystem> forced) {
  if (forced) return forced;
  const bool x = named(names.x), wayland = named(names.wayland);
  if (x && wayland)
    return std::string_view(named(names.sessionType) ? names.sessionType : "") == "wayland" ? WindowSystem::Wayland
                                                                                             : WindowSystem::X11;
  if (wayland) return WindowSystem::Wayland;
  if (x) return WindowSystem::X11;
  return std::nullopt;
}

std::optional<WindowSystem> windowSystemNamed(std::string_view name) {
  if (name == "x11") return WindowSystem::X11;
  if (name == "wayland") return WindowSystem::Wayland;
  return std::nullopt;
}

std::optional<std::string> waylandProblem() {
  // A connection and one round trip: a stale socket or a compositor that
  // is no longer there fails here, before any window is asked for.
  std::unique_ptr<wl_display, DisplayCloser> display(wl_display_connect(nullptr));
  if (display && wl_display_roundtrip(display.get()) >= 0) return std::nullopt;
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return std::string("cannot connect to the Wayland compositor \"") + (named(name) ? name : "wayland-0") + "\"";
}

}  // namespace wavenel
