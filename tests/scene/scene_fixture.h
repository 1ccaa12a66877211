#pragma once
// The scene on the real render device: a host whose window is hidden and
// whose environment is a windowed one on the RGB software rasterizer, a
// working folder with the test's own pictures, and pixel helpers.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "display/display_environment.h"
#include "display/environment_hooks.h"
#include "platform/bitmap.h"
#include "platform/clock.h"
#include "scene/flag_saver_app.h"
#include "shell/shell_host.h"
#include "support/temp_dir.h"

namespace wavenel::test {

class SceneTestHost final : public ShellHost, public EnvironmentHooks {
 public:
  SceneTestHost(int width, int height) : width_(width), height_(height), environment_(*this) {}
  ~SceneTestHost() override;

  void attach(RenderShell* shell) override { app_ = shell; }
  bool createWindow(const std::string& title) override;
  void showWindow() override {}
  void destroyWindow() override {}
  void postQuit(int) override {}
  void setCursorVisible(bool) override {}
  void reshowMinimized() override {}
  void raiseWindow() override {}
  std::uint64_t windowId() const override { return 1; }
  void setFrameTimer(bool, std::uint32_t) override {}
  void showMessage(const std::string&, bool) override {}
  bool nextMessage(WindowMessage&, bool, bool& quit, int&) override {
    quit = true;
    return false;
  }
  void postMessage(const WindowMessage&) override {}
  Status startEnvironment() override;
  Status rebuildEnvironment() override { return environment_.rebuildEnvironment(); }
  void releaseEnvironment() override;
  bool environmentExists() const override { return started_; }
  DisplayEnvironment* displayEnvironment() override { return started_ ? &environment_ : nullptr; }
  bool fullScreen() const override { return false; }
  bool deviceWindowed() const override { return true; }
  Status testCooperativeLevel() override { return S_OK; }
  void setWindowOrigin(std::int32_t, std::int32_t) override {}
  void paintFromBackBuffer() override {}
  void flipToDesktop() override {}
  Status presentFrame() override { return S_OK; }  // the picture stays in the back buffer
  void toggleFullScreen() override {}
  void setViewTransform() override;
  void restoreDisplayMode() override {}
  void drawText(std::int32_t, std::int32_t, const std::string&, std::uint32_t, bool) override {}
  void measureText(const std::string&, bool, std::int32_t& w, std::int32_t& h) override { w = h = 0; }
  void renderSize(std::int32_t& w, std::int32_t& h, std::int32_t& bpp) const override {
    w = width_, h = height_, bpp = 32;
  }
  std::string deviceName() const override { return "RGB Emulation"; }

  Status createDeviceResources() override { return app_->createDeviceResources(); }
  Status releaseDeviceResources() override { return app_->releaseDeviceResources(); }
  Status rebuildSceneObjects() override { return app_->rebuildSceneObjects(); }
  Status releaseSceneObjects(bool final) override { return app_->releaseSceneObjects(final); }
  Status prepareFrame() override { return app_->prepareFrame(); }
  Status restoreTextures() override { return app_->restoreTextures(); }
  void resetClearCounter() override { app_->resetClearCounter(); }
  RenderWindow* window() override { return window_.get(); }
  const std::string& windowTitle() const override { return title_; }
  void pause(bool paused) override { app_->pause(paused); }
  bool activeAndReady() const override { return app_->active() && app_->ready(); }
  bool rebuildRequested() const override { return app_->rebuildRequested(); }
  void setRebuildRequest(bool request) override {
    if (request) app_->requestRebuild();
    else app_->clearRebuildRequest();
  }
  bool takePlacementRequest() override { return false; }
  void showStatistics() override {}
  void suppressPasswordCheck(std::uint32_t) override {}
  void requestClose() override {}
  void invalidateScreen() override {}

 private:
  int width_, height_;
  std::string title_ = "scene test";
  std::unique_ptr<RenderWindow> window_;
  DisplayEnvironment environment_;
  DeviceRecord record_;
  RenderShell* app_ = nullptr;
  bool started_ = false;
};

// A working folder of its own with a settings file of its own.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes, creates and returns the application on a width x height target.
  FlagSaverApp& startApp(int width, int height);
  void stopApp();

  std::optional<TempDir> dir;
  std::optional<ScopedEnv> config;
  std::filesystem::path previousFolder;
  ManualClock clock{1000000};
  std::unique_ptr<SceneTestHost> host;
  std::unique_ptr<FlagSaverApp> app;
};

struct Rgb {
  int r = 0, g = 0, b = 0;
};
inline Rgb rgbOf(std::uint32_t p) { return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}; }

// A PNG of width x height, colour(x, y) as 0xAARRGGBB with y = 0 the top row.
std::vector<unsigned char> pngBytes(int width, int height, const std::function<std::uint32_t(int, int)>& colour,
                                    bool alpha = false);
void writePng(const std::filesystem::path& path, const Bitmap& bitmap);
// Writes the picture for a look by eye when WAVENEL_SNAPSHOT_DIR is set.
void keepPicture(const std::string& name, const Bitmap& bitmap);

}  // namespace wavenel::test
