#include "shell/render_shell.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "recording_host.h"
#include "settings/settings.h"
#include "shell/shell_commands.h"
#include "shell/shell_text.h"
#include "support/setting_values.h"
#include "support/temp_dir.h"

namespace wavenel::test {
namespace {

// A shell whose scene hooks count their calls.
class CountingShell : public RenderShell {
 public:
  using RenderShell::RenderShell;
  int frames = 0;
  std::vector<std::uint16_t> sceneCommands;
  std::string title = "Canada";
  Status prepareFrame() override {
    ++frames;
    return S_OK;
  }
  bool handleSceneCommand(const CommandRow& command) override {
    sceneCommands.push_back(command.id);
    return true;
  }
  std::string currentFlagTitle() override { return title; }
  void makeReady() {
    setReady(true);
    setActive(true, true);
    startGraceTime();
  }
};

class RenderShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings() = SaverSettings{};
    shell.makeReady();
  }
  void TearDown() override { settings() = SaverSettings{}; }

  void move(std::int32_t x, std::int32_t y) { shell.handleMessage({MessageKind::MouseMove, 0, x, y, true}); }
  void command(std::uint16_t id) { shell.handleMessage({MessageKind::Command, id}); }

  // The window's end saves the settings: into the test's own folder.
  TempDir configDir;
  ScopedEnv config{"XDG_CONFIG_HOME", configDir.path().string()};
  RecordingHost host;
  ManualClock clock{100000};
  CountingShell shell{host, clock};
};

TEST_F(RenderShellTest, MouseMovementEndsTheSaverOnlyAfterGraceTimeAndOnTheSixthMove) {
  for (int i = 0; i < 20; ++i) move(i, i);  // within the first 3 s
  EXPECT_EQ(host.destroyed, 0);
  clock.advance(3001);
  for (int i = 0; i < 5; ++i) move(100 + i, 100);
  EXPECT_EQ(host.destroyed, 0);
  move(100 + 4, 100);  // the same position does not count
  EXPECT_EQ(host.destroyed, 0);
  move(200, 200);
  EXPECT_EQ(host.destroyed, 1);
  EXPECT_EQ(shell.mouseCountdown(), 3);  // a close sets 4; the move that sent it counts too
}

TEST_F(RenderShellTest, MouseExitOffOrWindowedKeepsTheSaverRunningButEscEndsIt) {
  clock.advance(3001);
  settings().mouseExit = false;
  for (int i = 0; i < 10; ++i) move(i * 3, 0);
  shell.handleMessage({MessageKind::KeyDown, 'Q'});
  shell.handleMessage({MessageKind::LButtonDown});
  EXPECT_EQ(host.destroyed, 0);
  command(kCmdExit);
  EXPECT_EQ(host.destroyed, 1);

  settings().mouseExit = true;
  host.isFullScreen = false;
  shell.handleMessage({MessageKind::KeyDown, 'Q'});
  EXPECT_EQ(host.destroyed, 1);
  command(kCmdExit);
  EXPECT_EQ(host.destroyed, 2);
}

TEST_F(RenderShellTest, KeysAndButtonsEndAFullScreenRunButCtrlAloneDoesNot) {
  shell.handleMessage({MessageKind::KeyDown, kKeyControl});
  EXPECT_EQ(host.destroyed, 0);
  shell.handleMessage({MessageKind::RButtonDown});
  EXPECT_EQ(host.destroyed, 1);
}

TEST_F(RenderShellTest, MinimiseStopsDrawingAndRestoreRebuilds) {
  shell.handleMessage({MessageKind::Size, static_cast<std::uint32_t>(SizeKind::Minimized)});
  EXPECT_FALSE(shell.active());
  EXPECT_EQ(host.reshows, 1);
  shell.handleMessage({MessageKind::Timer, kFrameTimerId});
  EXPECT_EQ(shell.frames, 0);
  shell.handleMessage({MessageKind::Size, static_cast<std::uint32_t>(SizeKind::Restored)});
  EXPECT_TRUE(shell.active());
  EXPECT_TRUE(shell.rebuildRequested());
  shell.handleMessage({MessageKind::Timer, kFrameTimerId});
  EXPECT_EQ(shell.frames, 1);
  EXPECT_EQ(host.rebuilds, 1);
  EXPECT_FALSE(shell.rebuildRequested());
}

// The switch pauses around the environment's work and asks for the scene's
// objects anew; the shell repaints after it, and a failure for good ends
// the run. A desktop without the switch only says so.
TEST_F(RenderShellTest, FullScreenSwitchPausesAroundTheEnvironmentAndActsOnItsOutcome) {
  host.switchPossible = false;
  command(kCmdFullScreen);
  EXPECT_EQ(host.switches, 0);
  EXPECT_EQ(host.messages, (std::vector<std::string>{"Requested function is not supported."}));
  EXPECT_EQ(shell.pauseCount(), 0);

  host.switchPossible = true;
  command(kCmdFullScreen);
  EXPECT_EQ(host.switches, 1);
  EXPECT_TRUE(host.lastRequest.sceneObjects);
  EXPECT_EQ(shell.pauseCount(), 0);
  EXPECT_FALSE(shell.rebuildRequested());
  ASSERT_EQ(host.queue.size(), 1u);
  EXPECT_EQ(host.queue.front().kind, MessageKind::Paint);
  EXPECT_EQ(host.destroyed, 0);

  host.queue.clear();
  host.switchFails = true;
  command(kCmdFullScreen);
  EXPECT_EQ(host.switches, 2);
  EXPECT_EQ(host.destroyed, 1);
  EXPECT_TRUE(host.queue.empty());
}

TEST_F(RenderShellTest, ActivationInFullScreen) {
  shell.handleMessage({MessageKind::Activate, static_cast<std::uint32_t>(ActivateKind::Inactive)});
  EXPECT_FALSE(shell.active());
  shell.handleMessage({MessageKind::Activate, static_cast<std::uint32_t>(ActivateKind::ClickActive)});
  EXPECT_FALSE(shell.active());
  shell.handleMessage({MessageKind::Activate, static_cast<std::uint32_t>(ActivateKind::Active)});
  EXPECT_TRUE(shell.active());
  shell.handleMessage({MessageKind::ActivateApp, 0});
  EXPECT_FALSE(shell.active());
  shell.handleMessage({MessageKind::ActivateApp, 1});
  EXPECT_TRUE(shell.active());
  EXPECT_TRUE(shell.rebuildRequested());
}

// Entering full screen repeats the size notice and activates the window;
// neither may rebuild what create has just built, or every rebuild's own
// notice asks for the next one. A dragged size rebuilds the device once,
// when it has stood still, and leaves the scene (its flag and fade) alone;
// a notice without a size (back from a minimise) rebuilds everything.
TEST_F(RenderShellTest, SizeNoticesRebuildOnceTheSizeStandsStill) {
  auto size = [&](std::int32_t w, std::int32_t h) {
    shell.handleMessage({MessageKind::Size, static_cast<std::uint32_t>(SizeKind::Restored), w, h});
  };
  auto frameAfter = [&](std::uint32_t ms) {
    clock.advance(ms);
    shell.frame();
  };
  shell.handleMessage({MessageKind::ActivateApp, 1});
  shell.handleMessage({MessageKind::Activate, static_cast<std::uint32_t>(ActivateKind::Active)});
  size(host.width, host.height);
  EXPECT_TRUE(shell.active());
  frameAfter(1000);
  EXPECT_EQ(host.rebuilds, 0);
  for (int step = 1; step <= 10; ++step) {  // a drag: a new size every 40 ms, drawn meanwhile
    size(host.width + 8 * step, host.height + 6 * step);
    frameAfter(20);
    frameAfter(20);
  }
  EXPECT_EQ(host.rebuilds, 0);
  EXPECT_EQ(shell.frames, 21);
  frameAfter(100);
  EXPECT_EQ(host.rebuilds, 0);  // 140 ms
  frameAfter(10);
  EXPECT_EQ(host.rebuilds, 1);  // 150 ms: the device is built for the new size
  EXPECT_FALSE(shell.rebuildRequested());
  frameAfter(1000);
  EXPECT_EQ(host.rebuilds, 1);
  // Dragged back to the size it draws at: nothing to build.
  size(host.width + 8, host.height);
  size(host.width, host.height);
  frameAfter(1000);
  EXPECT_EQ(host.rebuilds, 1);
  size(0, 0);
  EXPECT_TRUE(shell.rebuildRequested());
}

TEST_F(RenderShellTest, TimerFramesOnlyWhileReadyAndNeverCloserThan15Ms) {
  settings().mSecPerFrame = 10;
  for (int i = 0; i < 10; ++i) {  // ticks every 10 ms for 100 ms
    shell.handleMessage({MessageKind::Timer, kFrameTimerId});
    clock.advance(10);
  }
  EXPECT_EQ(shell.frames, 5);  // every second tick

  shell.pause(true);
  EXPECT_FALSE(shell.ready());
  EXPECT_EQ(host.flips, 2);
  shell.pause(true);
  EXPECT_EQ(host.flips, 2);  // only the first pause shows the desktop
  clock.advance(100);
  shell.handleMessage({MessageKind::Timer, kFrameTimerId});
  EXPECT_EQ(shell.frames, 5);
  shell.pause(false);
  shell.pause(false);
  shell.pause(false);  // never below zero
  EXPECT_EQ(shell.pauseCount(), 0);
  shell.handleMessage({MessageKind::Timer, kFrameTimerId});
  EXPECT_EQ(shell.frames, 6);
  shell.handleMessage({MessageKind::Timer, 11});  // another timer
  EXPECT_EQ(shell.frames, 6);
}

// The dialog's Options page turns the limit off and stops the timer: the
// loop must go on drawing whenever the queue is empty, and stop no timer
// that is not there; turned on again, frames follow a timer at the new rate.
TEST_F(RenderShellTest, TheRunLoopFollowsTheFrameLimitWhileItRuns) {
  settings().limit60 = true;
  settings().mSecPerFrame = 16;
  int dialogs = 0;
  std::vector<std::uint32_t> timerDuringDialog;
  RenderShell::setDialogRunner([&](RenderShell& owner, int) {
    timerDuringDialog.push_back(host.timerPeriod);
    settings().limit60 = ++dialogs == 2;
    settings().mSecPerFrame = 25;
    owner.host().setFrameTimer(settings().limit60, 25);
    return 0;
  });
  host.queue = {{MessageKind::Timer, kFrameTimerId}, {MessageKind::Command, kCmdFlags}};
  host.idlePolls = 3;
  shell.run();
  EXPECT_EQ(timerDuringDialog, (std::vector<std::uint32_t>{16}));
  EXPECT_EQ(shell.frames, 1 + 3);  // one tick, then every empty poll
  EXPECT_EQ(host.timerPeriod, 0u);

  host.queue = {{MessageKind::Command, kCmdFlags}, {MessageKind::Timer, kFrameTimerId}};
  host.idlePolls = 3;
  shell.frames = 0;
  clock.advance(100);
  shell.run();
  EXPECT_EQ(shell.frames, 1);  // the tick; after it the loop waits for the next
  EXPECT_EQ(timerDuringDialog, (std::vector<std::uint32_t>{16, 0}));
  EXPECT_EQ(host.timerPeriod, 0u);
  RenderShell::setDialogRunner(nullptr);
}

TEST_F(RenderShellTest, CommandsWrapAndToggle) {
  SaverSettings& s = settings();
  s.viewMode = ViewMode::Manual;
  command(kCmdView);
  EXPECT_EQ(s.viewMode, ViewMode::Scenic);
  for (ViewMode expected : {ViewMode::CloseUp, ViewMode::Macro, ViewMode::Centered, ViewMode::Scenic}) {
    command(kCmdView);
    EXPECT_EQ(s.viewMode, expected);
  }
  s.windMode = WindMode::Hurricane;
  command(kCmdWind);
  EXPECT_EQ(s.windMode, WindMode::Gusty);
  command(kCmdWireframe);
  EXPECT_EQ(shell.wireframeIndex(), 1);
  command(kCmdWireframe);
  EXPECT_EQ(shell.wireframeIndex(), 0);
  command(kCmdFlagInfo);
  EXPECT_EQ(s.flagInfoMode, 0);
  command(kCmdBlankspace);
  EXPECT_TRUE(s.blankspace);
  command(kCmdStatistics);
  EXPECT_TRUE(shell.statistics());
  command(kCmdMouseExit);
  EXPECT_FALSE(s.mouseExit);

  const SaverSettings changed = otherThanDefaults();
  s = changed;
  command(kCmdWireframe);
  command(kCmdRestore);
  // R puts back the defaults of its rows and leaves every other setting.
  for (const SettingRow& row : kSettingRows)
    EXPECT_TRUE(sameSetting(row, s, row.restoredByR ? SaverSettings{} : changed)) << row.name;
  EXPECT_EQ(s.windMode, WindMode::Gusty);
  EXPECT_EQ(s.viewMode, ViewMode::Scenic);
  EXPECT_EQ(s.flagInfoMode, 1);
  EXPECT_TRUE(s.mouseExit);
  EXPECT_FALSE(s.blankspace);
  EXPECT_FALSE(shell.statistics());
  EXPECT_EQ(shell.wireframeIndex(), 0);
}

TEST_F(RenderShellTest, TuningCommandsWaitForTheTuningSwitch) {
  const std::uint16_t right = 40096, ambientUp = 40076;
  command(right);
  command(ambientUp);
  EXPECT_TRUE(shell.sceneCommands.empty());
  EXPECT_EQ(settings().viewMode, ViewMode::Scenic);
  command(kCmdTuning);
  command(right);
  command(ambientUp);
  EXPECT_EQ(settings().viewMode, ViewMode::Manual);
  EXPECT_EQ(shell.sceneCommands, (std::vector<std::uint16_t>{kCmdTuning, right, ambientUp}));
  command(kCmdTuning);
  command(right);
  EXPECT_EQ(shell.sceneCommands.size(), 4u);  // the switch itself, and nothing after it
}

// Held keys repeat the steps of a value (a flag moved by a held arrow key),
// never a switch, a dialog or the end.
TEST_F(RenderShellTest, HeldKeysRepeatOnlyTheSteps) {
  command(kCmdTuning);
  struct Case {
    std::uint16_t id;
    bool repeats;
  };
  const Case cases[] = {{40096, true},  {40099, true},  {40076, true},     {40101, true},   {40107, true},
                        {40114, true},  {40104, false}, {kCmdWireframe, false}, {kCmdExit, false},
                        {kCmdTuning, false}};
  for (const Case& c : cases) {
    shell.sceneCommands.clear();
    for (int i = 0; i < 3; ++i) shell.handleMessage({MessageKind::Command, c.id, 0, 0, false, true});
    EXPECT_EQ(shell.sceneCommands.size(), c.repeats ? 3u : 0u) << c.id;
  }
  EXPECT_EQ(host.destroyed, 0);
  EXPECT_TRUE(shell.tuningMode());
  shell.handleMessage({MessageKind::KeyDown, 'Q', 0, 0, false, true});  // a held key that is no command
  EXPECT_EQ(host.destroyed, 0);
}

// A failed switch into full screen asks to close twice (the rebuild and
// the switch each do); the window's end runs once.
TEST_F(RenderShellTest, TheWindowEndsOnceWhateverAsksToCloseAgain) {
  TempDir dir;
  ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
  shell.handleMessage({MessageKind::Close});
  const auto saved = dir / "wavenel/settings.reg";
  ASSERT_TRUE(std::filesystem::exists(saved));
  std::filesystem::remove(saved);
  shell.handleMessage({MessageKind::Close});
  shell.handleMessage({MessageKind::Destroy});
  EXPECT_FALSE(std::filesystem::exists(saved)) << "the settings were saved a second time";
}

TEST_F(RenderShellTest, TheTKeyCreatesAnEmptyPositionFile) {
  TempDir dir;
  auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  writeFile(dir / "flagpos.txt", std::string("old"));
  command(kCmdFlagPositionFile);
  EXPECT_EQ(std::filesystem::file_size(dir / "flagpos.txt"), 0u);
  std::filesystem::current_path(previous);
}

TEST_F(RenderShellTest, OpeningTheDialogPausesAndAWebSiteVisitEndsTheSaver) {
  int pausedDuring = -1;
  RenderShell::setDialogRunner([&](RenderShell& owner, int page) {
    pausedDuring = owner.pauseCount();
    EXPECT_TRUE(owner.windowState().dialogInFront);
    return page == 5 ? kDialogOpenedWebSite : 0;
  });
  command(kCmdHelp);
  EXPECT_EQ(pausedDuring, 1);
  EXPECT_TRUE(shell.ready());
  EXPECT_EQ(host.destroyed, 0);
  command(kCmdAbout);
  EXPECT_EQ(host.destroyed, 1);
  RenderShell::setDialogRunner(nullptr);
}

TEST_F(RenderShellTest, FlagNamesSitBottomRightAndSplitWhenTooWide) {
  host.width = 400;
  host.height = 300;
  drawFlagName(shell);
  // 6 characters of 10 pixels: shadow first, then the white text.
  EXPECT_EQ(host.texts, (std::vector<std::string>{"329,282,657930:Canada", "328,281,16777215:Canada"}));

  host.texts.clear();
  shell.title = "The Federal Republic of Somewhere Far";  // 37 characters: 370 pixels
  host.width = 300;
  drawFlagName(shell);
  // Cut at the first blank from the middle, left edges lined up.
  ASSERT_EQ(host.texts.size(), 4u);
  EXPECT_EQ(host.texts[1], "88,261,16777215:The Federal Republic");
  EXPECT_EQ(host.texts[3], "88,281,16777215:of Somewhere Far");

  host.texts.clear();
  shell.title = "Ab Averyveryverylongname";  // its only blank before the middle
  host.width = 100;
  drawFlagName(shell);
  EXPECT_EQ(host.texts[1], "2,281,16777215:Ab Averyveryverylongname");

  host.texts.clear();
  shell.title = "Averyveryverylongname Ab";  // a part wider than the screen starts at the edge
  drawFlagName(shell);
  EXPECT_EQ(host.texts[1], "2,261,16777215:Averyveryverylongname");
}

TEST_F(RenderShellTest, StatisticsLine) {
  settings().windMode = WindMode::Blustery;
  EXPECT_EQ(statisticsLine(shell, 59.5), "Blustery   59.50 fps (640x480x32) RGB Emulation, N611.1.0.36");
}

}  // namespace
}  // namespace wavenel::test
