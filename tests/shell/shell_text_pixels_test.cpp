// The flag's name drawn into a real back buffer, found again in its pixels.
#include <gtest/gtest.h>

#include <cstdlib>

#include "display/display_environment.h"
#include "shell/render_shell.h"
#include "shell/saver_host.h"
#include "settings/settings.h"
#include "support/temp_dir.h"

namespace wavenel::test {
namespace {

// A scene that only clears its target to black.
class BlackShell : public RenderShell {
 public:
  using RenderShell::RenderShell;
  std::string title = "Canada";
  Status createDeviceResources(DisplayEnvironment& environment) override {
    viewport = &environment.viewport();
    return S_OK;
  }
  Status drawScene() override {
    Rect all{0, 0, 400, 300};
    return viewport->clear2(1, &all, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  }
  std::string currentFlagTitle() override { return title; }
  RenderViewport* viewport = nullptr;
};

struct Box {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  void add(int x, int y) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
};

TEST(ShellTextPixelsTest, TheNameSitsBottomRightWithItsShadow) {
  ScopedEnv driver{"SDL_VIDEODRIVER", "offscreen"};
  TempDir dir;
  ScopedEnv config{"XDG_CONFIG_HOME", dir.path().string()};
  settings() = SaverSettings{};
  CommandLine line;
  line.target = DrawTarget::Window;
  SaverHost host(line);
  host.setHidden(true, 400, 300);
  ManualClock clock(1000);
  BlackShell shell(host, clock);
  host.attach(&shell);
  ASSERT_EQ(shell.create(), S_OK);
  clock.advance(100);
  // Draw without presenting the frame, then present: the texts go in then.
  shell.frame();

  RenderSurface& target = host.environment().renderTarget();
  SurfaceDesc desc;
  ASSERT_EQ(target.lock(desc, DDLOCK_WAIT | DDLOCK_READONLY), S_OK);
  Box white, ink;  // white text, and everything drawn (text and its shadow)
  for (int y = 0; y < int(desc.height); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(desc.surface) + y * desc.pitch);
    for (int x = 0; x < int(desc.width); ++x) {
      const std::uint32_t rgb = row[x] & 0xFFFFFF;
      if (rgb) ink.add(x, y);
      if ((rgb & 0xFF) > 0x10) white.add(x, y);
    }
  }
  target.unlock();
  ASSERT_GE(white.right, 0);
  EXPECT_NEAR(white.right, 400 - 12 - 1, 2);  // right-aligned 12 pixels from the edge
  EXPECT_LE(white.bottom, 300 - 3);
  EXPECT_GT(white.bottom, 300 - 12);
  // The shadow lies one pixel down and right of the text.
  EXPECT_EQ(ink.right, white.right + 1);
  EXPECT_EQ(ink.bottom, white.bottom + 1);
  EXPECT_EQ(ink.left, white.left);
  EXPECT_EQ(ink.top, white.top);
  shell.handleMessage({MessageKind::Destroy});
}

}  // namespace
}  // namespace wavenel::test
