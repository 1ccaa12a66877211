// The window system a run shows on, from the variables a session sets and
// the command line's choice.
#include "platform/sdl/window_system.h"

#include <gtest/gtest.h>

namespace wavenel::test {
namespace {

TEST(WindowSystemTest, TheSessionsDisplaysAndItsKindDecideUnlessTheCommandLineDoes) {
  using W = WindowSystem;
  struct Case {
    DisplayNames names;
    std::optional<W> forced;
    std::optional<W> expected;
  };
  const Case cases[] = {
      {{":0", nullptr, nullptr}, {}, W::X11},
      {{nullptr, "wayland-1", nullptr}, {}, W::Wayland},
      {{nullptr, "/run/user/1000/wayland-0", "x11"}, {}, W::Wayland},  // only one is there
      {{":0", "wayland-0", "wayland"}, {}, W::Wayland},
      {{":0", "wayland-0", "x11"}, {}, W::X11},
      {{":0", "wayland-0", nullptr}, {}, W::X11},  // XWayland serves an X client anyway
      {{":0", "wayland-0", "tty"}, {}, W::X11},
      {{"", "wayland-0", nullptr}, {}, W::Wayland},  // an empty variable is an unset one
      {{":0", "", "wayland"}, {}, W::X11},
      {{nullptr, nullptr, "wayland"}, {}, std::nullopt},
      {{"", "", nullptr}, {}, std::nullopt},
      {{":0", "wayland-0", "wayland"}, W::X11, W::X11},
      {{":0", nullptr, nullptr}, W::Wayland, W::Wayland},
      {{nullptr, nullptr, nullptr}, W::Wayland, W::Wayland},  // the compositor's default socket
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.names.x ? c.names.x : "-") + " " + (c.names.wayland ? c.names.wayland : "-") + " " +
                 (c.names.sessionType ? c.names.sessionType : "-"));
    EXPECT_EQ(pickWindowSystem(c.names, c.forced), c.expected);
  }
  EXPECT_EQ(windowSystemNamed("wayland"), W::Wayland);
  EXPECT_EQ(windowSystemNamed("x11"), W::X11);
  EXPECT_EQ(windowSystemNamed("mir"), std::nullopt);
}

}  // namespace
}  // namespace wavenel::test
