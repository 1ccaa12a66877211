// The 3D environment on a real window under Xvfb: creation in a window and
// full screen, presentation, rebuilds, the switch between the two, release
// counts, creation failures made at the platform edge, the mode walk-down
// with the software fallback, and the error messages.

#include "display/display_environment.h"

#include <gtest/gtest.h>

#include <tuple>

#include "display/device_records.h"
#include "display/test_shell.h"
#include "platform/video.h"

namespace wavenel::test {
namespace {

// Resets the fault hook and the settings after each test.
class EnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!initVideo()) GTEST_SKIP() << "no display";
    saved_ = settings();
    settings().screen = 0;
    settings().screenBitMode = 0;
    window = std::make_unique<RenderWindow>(" Flags", 50, 50, 328, 267);
    ASSERT_TRUE(window->valid());
    shell = std::make_unique<TestShell>();
    environment = std::make_unique<DisplayEnvironment>();
    environment->setHooks(shell.get());
    environment->setCaption(" Flags");
    environment->setWindow(window.get());
  }
  void TearDown() override {
    environment.reset();
    shell.reset();
    window.reset();
    setRenderFaultHook(nullptr);
    freeDisplayDevices();
    settings() = saved_;
  }

  // Enumerates the machine's devices and starts in a window or full screen.
  Status start(bool fullScreen) {
    readDesktopMode();
    if (Status s = enumerateDisplayDevices(acceptAllDevices, settings().screen); s < 0) return s;
    environment->setFullScreen(fullScreen);
    environment->saveWindowPlacement();
    return environment->startEnvironment(request()).status;
  }
  // What the shell asks for with the settings as they are.
  static EnvironmentRequest request(bool sceneObjects = false) {
    return EnvironmentRequest{ScreenChoice{settings().screen, settings().screenBitMode}, sceneObjects};
  }

  std::unique_ptr<RenderWindow> window;
  std::unique_ptr<TestShell> shell;
  std::unique_ptr<DisplayEnvironment> environment;
  CapturedMessages messages;

 private:
  SaverSettings saved_;
};

TEST_F(EnvironmentTest, WindowedRunPresentsAndRebuildsAfterASizeChange) {
  ASSERT_EQ(start(false), S_OK);
  EXPECT_FALSE(environment->fullScreen());
  EXPECT_EQ(environment->renderWidth(), 320u);  // the client area of a 328 × 267 window
  EXPECT_EQ(environment->renderHeight(), 240u);
  EXPECT_EQ(environment->renderTargetDesc().width, 320u);
  EXPECT_TRUE(environment->twoTextureStages());
  EXPECT_TRUE(environment->zBuffer());
  EXPECT_EQ(shell->created, 1);
  EXPECT_EQ(shell->clearCounter, 3);
  ASSERT_EQ(environment->presentFrame(), S_OK);

  // A window 400 wide gets a 4:3 client area at the rebuild.
  window->setWindowRect(Rect{50, 50, 458, 277});
  const EnvironmentOutcome outcome = environment->rebuildEnvironment(request(true));
  ASSERT_EQ(outcome.status, S_OK);
  EXPECT_EQ(shell->sceneRebuilt, 1);
  EXPECT_EQ(shell->restored, 1);
  EXPECT_EQ(shell->prepared, 1);
  EXPECT_FALSE(outcome.close);
  EXPECT_EQ(environment->renderWidth(), 400u);
  EXPECT_EQ(environment->renderHeight(), 300u);
  EXPECT_EQ(window->windowRect().width(), 408);
  EXPECT_EQ(window->windowRect().height(), 327);
  ASSERT_EQ(environment->presentFrame(), S_OK);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(EnvironmentTest, ToggleBetweenWindowAndFullScreen) {
  ASSERT_EQ(start(false), S_OK);
  const DisplayModeInfo desktop = displayDevices().desktopMode;
  EXPECT_TRUE(environment->fullScreenSwitchPossible());
  EnvironmentOutcome outcome = environment->toggleFullScreen(request(true));
  ASSERT_TRUE(environment->fullScreen());
  EXPECT_EQ(environment->renderWidth(), desktop.width);
  EXPECT_EQ(environment->renderHeight(), desktop.height);
  EXPECT_TRUE(window->style().popup);
  EXPECT_EQ(environment->presentFrame(), S_OK);
  EXPECT_EQ(outcome.status, S_OK);
  EXPECT_TRUE(outcome.repaint);

  outcome = environment->toggleFullScreen(request(true));
  ASSERT_FALSE(environment->fullScreen());
  EXPECT_FALSE(window->style().popup);
  EXPECT_EQ(environment->renderWidth(), 320u);
  EXPECT_EQ(environment->presentFrame(), S_OK);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_FALSE(outcome.close);
}

TEST_F(EnvironmentTest, ReleaseReportsATextureStillHoldingTheDevice) {
  ASSERT_EQ(start(false), S_OK);
  SurfaceDesc desc = makeSurfaceDesc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_TEXTURE);
  desc.width = desc.height = 8;
  RenderSurface texture;
  ASSERT_EQ(environment->direct3D().createSurface(desc, texture), S_OK);
  EXPECT_EQ(environment->releaseEnvironment(), kEnvReferencesLeft);
  texture.release();
  ASSERT_EQ(environment->startEnvironment(request()).status, S_OK);
  EXPECT_EQ(environment->releaseEnvironment(), S_OK);
}

TEST_F(EnvironmentTest, CreationFailuresGiveTheirCodesAndReleaseEverything) {
  readDesktopMode();
  ASSERT_EQ(enumerateDisplayDevices(acceptAllDevices, 0), S_OK);
  DriverRecord* driver = nullptr;
  DeviceRecord* device = nullptr;
  ASSERT_EQ(getSelection(&driver, &device), S_OK);
  const DisplayModeInfo desktop = displayDevices().desktopMode;
  const DisplayModeInfo other{640, 480, desktop.bitsPerPixel, 0};
  struct Case {
    RenderStep step;
    std::uint32_t caps;  // for CreateSurface: which surface fails
    bool fullScreen;     // at the desktop mode, or at another one for SetDisplayMode
    Status expected;
  };
  const Case cases[] = {
      {RenderStep::CreateSystem, 0, false, kEnvNoDisplaySystem},
      {RenderStep::SetCooperativeLevel, 0, false, kEnvCooperativeLevel},
      {RenderStep::QueryDirect3D, 0, false, kEnvNo3D},
      {RenderStep::CreateSurface, DDSCAPS_PRIMARYSURFACE, false, kEnvNoPrimary},
      {RenderStep::CreateSurface, DDSCAPS_OFFSCREENPLAIN, false, kEnvNoBackBuffer},
      {RenderStep::CreateDevice, 0, false, kEnvNoDevice},
      {RenderStep::CreateViewport, 0, false, kEnvNoViewport},
      {RenderStep::SetDisplayMode, 0, true, kEnvBadMode},
      {RenderStep::CreateSurface, DDSCAPS_PRIMARYSURFACE, true, kEnvNoPrimary},
  };
  for (const Case& c : cases) {
    setRenderFaultHook([&c](const RenderStepInfo& info) -> Status {
      if (info.step != c.step) return 0;
      return c.caps == 0 || (info.caps & c.caps) ? E_FAIL : 0;
    });
    const std::uint32_t options = kOptionDevice | kOptionZBuffer | (c.fullScreen ? kOptionFullScreen : 0);
    const DisplayModeInfo* at = c.step == RenderStep::SetDisplayMode ? &other : &desktop;
    EXPECT_EQ(environment->createEnvironment(window.get(), driver->guidPointer(), device, at, options), c.expected)
        << int(c.step);
    EXPECT_FALSE(environment->directDraw()) << int(c.step);
    EXPECT_FALSE(environment->device()) << int(c.step);
  }
  // Video memory running out passes through unchanged.
  setRenderFaultHook([](const RenderStepInfo& info) -> Status {
    return info.step == RenderStep::CreateSurface && (info.caps & DDSCAPS_PRIMARYSURFACE) ? DDERR_OUTOFVIDEOMEMORY : 0;
  });
  EXPECT_EQ(environment->createEnvironment(window.get(), nullptr, device, &other, kOptionDevice),
            DDERR_OUTOFVIDEOMEMORY);
  // A display of 8 bits per pixel or less.
  setRenderFaultHook(
      [](const RenderStepInfo& info) -> Status { return info.step == RenderStep::GetDisplayMode ? 8 : 0; });
  EXPECT_EQ(environment->createEnvironment(window.get(), nullptr, device, &other, kOptionDevice), kEnvNeeds16Bit);
  setRenderFaultHook(nullptr);
  EXPECT_EQ(environment->createEnvironment(nullptr, nullptr, device, &other, kOptionDevice), kEnvNoWindow);
  EXPECT_EQ(environment->createEnvironment(window.get(), nullptr, nullptr, &other, kOptionDevice), kEnvNoDeviceRecord);
  EXPECT_EQ(environment->createEnvironment(window.get(), nullptr, device, nullptr, kOptionDevice | kOptionFullScreen),
            kEnvNoMode);
}

TEST_F(EnvironmentTest, AZBufferThatCannotBeMadeIsDroppedForTheRun) {
  setRenderFaultHook([](const RenderStepInfo& info) -> Status {
    return info.step == RenderStep::CreateSurface && (info.caps & DDSCAPS_ZBUFFER) ? E_FAIL : 0;
  });
  ASSERT_EQ(start(false), S_OK);
  EXPECT_FALSE(environment->zBuffer());
  EXPECT_FALSE(environment->zBufferWanted());
  setRenderFaultHook(nullptr);
  ASSERT_EQ(environment->rebuildEnvironment(request()).status, S_OK);
  EXPECT_FALSE(environment->zBuffer());
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(EnvironmentTest, FailingStartWalksDownTheModesThenFallsBackToSoftware) {
  // A "hardware" device (made on the reference rasterizer) whose scene
  // resources always fail, and the RGB rasterizer.
  FedDevices fed;
  const std::vector<DisplayModeInfo> modes = {mode(640, 480, 32), mode(800, 600, 32), mode(1024, 768, 32),
                                              mode(640, 480, 16), mode(800, 600, 16)};
  ASSERT_EQ(fed.enumerate({driver(true, {hardwareDevice(kRefDeviceGuid), softwareDevice(kRgbDeviceGuid)}, modes, {})},
                          mode(1600, 1200, 32)),
            S_OK);
  ASSERT_EQ(fed.selected()->guid, kRefDeviceGuid);
  settings().screen = 0;
  settings().screenBitMode = 2;
  // Modes the test display lacks are "set" without changing anything.
  setRenderFaultHook(
      [](const RenderStepInfo& info) -> Status { return info.step == RenderStep::SetDisplayMode ? 1 : 0; });
  std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> attempts;
  std::vector<std::string> renderers;
  shell->onCreate = [&]() -> Status {
    attempts.emplace_back(environment->renderWidth(), environment->renderHeight(),
                          displayDevices().chosenMode.bitsPerPixel);
    renderers.push_back(environment->direct3D().rendererName());
    return fed.selected()->guid == kRgbDeviceGuid ? S_OK : E_FAIL;
  };
  environment->setFullScreen(true);
  const EnvironmentOutcome outcome = environment->startEnvironment(request());
  ASSERT_EQ(outcome.status, S_OK);
  const std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> expected = {
      {1600, 1200, 32}, {1024, 768, 32}, {800, 600, 32},  {640, 480, 32},
      {800, 600, 16},   {640, 480, 16},  {1600, 1200, 16}};
  EXPECT_EQ(attempts, expected);
  // Each device really runs on its own rasterizer.
  ASSERT_EQ(renderers.size(), expected.size());
  for (std::size_t i = 0; i + 1 < renderers.size(); ++i) EXPECT_NE(renderers[i].find("softpipe"), std::string::npos);
  EXPECT_NE(renderers.back().find("llvmpipe"), std::string::npos);
  EXPECT_TRUE(environment->softwareFallback());
  EXPECT_TRUE(outcome.softwareFallback);
  // The walk ended below the first mode: the shell keeps where it ended.
  EXPECT_EQ(outcome.screen.bitMode, 0);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text,
            "Can't use 3D drivers.\nMake sure 3D hardware is enabled.\n\nSwitching to software rasterizer.");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
  EXPECT_EQ(messages.shown[0].caption, " Flags");
  EXPECT_EQ(environment->renderTargetDesc().width, 1600u);
}

TEST_F(EnvironmentTest, WindowAttemptOnAnEightBitDesktopOffersFullScreen) {
  ASSERT_EQ(start(true), S_OK);
  for (const bool ok : {true, false}) {
    bool eightBit = true;
    setRenderFaultHook([&eightBit](const RenderStepInfo& info) -> Status {
      return info.step == RenderStep::GetDisplayMode && eightBit ? 8 : 0;
    });
    messages.asked.clear();
    messages.shown.clear();
    messages.answer = [&](const MessageBoxRequest&) {
      eightBit = false;  // back in full screen the device is made again
      return ok;
    };
    const EnvironmentOutcome outcome = environment->toggleFullScreen(request(true));
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].text, "Cannot run in window mode.\n\nSwitch back to full screen?");
    EXPECT_EQ(messages.asked[0].icon, MessageIcon::Warning);
    if (ok) {
      EXPECT_TRUE(environment->fullScreen());
      EXPECT_FALSE(outcome.close);
      EXPECT_EQ(environment->presentFrame(), S_OK);
    } else {
      EXPECT_TRUE(outcome.close);
      ASSERT_FALSE(messages.shown.empty());
      EXPECT_EQ(messages.shown.back().icon, MessageIcon::Error);
      EXPECT_NE(messages.shown.back().text.find("16-bit (or higher)"), std::string::npos);
    }
  }
}

TEST(EnvironmentErrors, MessagesByCodeAndKind) {
  struct Case {
    Status code;
    int kind;
    const char* text;
  };
  const Case cases[] = {
      {kEnvNoZBuffer, kErrorFatal, "No ZBuffer\nMake sure 3D hardware is enabled\n\nThis program will now exit."},
      {kEnvNoDevice, kErrorSoftwareFallback,
       "Could not create the Direct3DDevice object.\nThe 3D hardware chipset may not support\nrendering in the "
       "current display mode.\n\nSwitching to software rasterizer."},
      {kEnvNoDevice, kErrorFatal, "Could not create the Direct3DDevice object.\n\nThis program will now exit."},
      {kEnvNoBackBuffer, 3, "No backbuffer"},
      {kNoDevices, 3, "Can't find 3D hardware or drivers\n"},
      {kEnvNoMode, 3, "Screen Resolution Probably Too High.\nTry a lower setting."},
      {E_OUTOFMEMORY, 3, "Not enough memory!"},
      {kEnvNoPrimaryToPresent, 3, "Can't use 3D drivers.\nMake sure 3D hardware is enabled."},
  };
  for (const Case& c : cases) EXPECT_EQ(environmentErrorText(c.code, c.kind), c.text) << std::hex << c.code;
  CapturedMessages messages;
  showEnvironmentError(kEnvNoViewport, kErrorFatal, " Flags");
  showEnvironmentError(kEnvNoViewport, 3, " Flags");
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
  EXPECT_EQ(messages.shown[1].icon, MessageIcon::Warning);
  EXPECT_EQ(messages.shown[1].text, "No Viewport");
}

}  // namespace
}  // namespace wavenel::test
