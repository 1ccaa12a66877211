#include "shell/command_line.h"

#include <gtest/gtest.h>

namespace wavenel::test {
namespace {

TEST(CommandLineTest, WindowsStyleSwitches) {
  struct Case {
    const char* line;
    SaverMode mode;
    std::uint64_t parent;
    bool releaseMutex;
    bool announce;
    bool foregroundOwner;
  };
  const Case cases[] = {
      {"wavenel", SaverMode::Config, 0, false, true, false},
      {"\"/usr/lib/my savers/wavenel\"", SaverMode::Config, 0, false, true, false},
      {"wavenel /c:1234", SaverMode::Config, 1234, true, true, false},
      {"wavenel /c", SaverMode::Config, 0, true, true, true},
      {"wavenel /C", SaverMode::Config, 0, true, true, true},
      {"wavenel /p 5678", SaverMode::Preview, 5678, true, true, false},
      {"wavenel /p", SaverMode::Preview, 0, true, true, false},
      {"wavenel /a 42", SaverMode::PasswordChange, 42, true, true, false},
      {"wavenel -a", SaverMode::PasswordChange, 0, true, true, false},
      {"wavenel /s", SaverMode::Full, 0, false, true, false},
      {"wavenel -S", SaverMode::Full, 0, false, true, false},
      {"wavenel /x", SaverMode::Full, 0, false, true, false},
      {"wavenel /", SaverMode::Full, 0, false, true, false},
      {"wavenel /t", SaverMode::Test, 0, true, true, false},
      {"\"C:/Saver/Wavenel.exe\" /c", SaverMode::Full, 0, false, false, false},
      {"C:/Saver/wavenel.exe", SaverMode::Full, 0, false, false, false},
      {"C:/Saver/WAVENEL.EXE", SaverMode::Config, 0, false, true, false},
      {"\"C:/dir-with/dash\" /s", SaverMode::Full, 0, false, true, false},  // dashes in the path do not count
      {"wavenel x/p 99", SaverMode::Preview, 99, true, true, false},
      // X window ids as xwininfo and xdotool print them.
      {"wavenel /c:0x2a00007", SaverMode::Config, 0x2a00007, true, true, false},
      {"wavenel /p 0x2a00007", SaverMode::Preview, 0x2a00007, true, true, false},
      {"wavenel /P 0X2A0000f", SaverMode::Preview, 0x2a0000f, true, true, false},
      {"wavenel /a 0x10", SaverMode::PasswordChange, 16, true, true, false},
      {"wavenel /p 0x", SaverMode::Preview, 0, true, true, false},
      {"wavenel /p 012", SaverMode::Preview, 12, true, true, false},
  };
  for (const Case& c : cases) {
    CommandLine r = parseCommandLine(c.line);
    EXPECT_EQ(r.mode, c.mode) << c.line;
    EXPECT_EQ(r.parentWindow, c.parent) << c.line;
    EXPECT_EQ(r.releaseMutex, c.releaseMutex) << c.line;
    EXPECT_EQ(r.announce, c.announce) << c.line;
    EXPECT_EQ(r.foregroundOwner, c.foregroundOwner) << c.line;
  }
}

TEST(CommandLineTest, XScreenSaverOptions) {
  struct Case {
    std::vector<std::string> argv;
    const char* env;
    DrawTarget target;
    std::uint64_t window;
    bool fps;
    bool releaseMutex;
  };
  const Case cases[] = {
      {{"wavenel", "--root"}, "0x2a00007", DrawTarget::Root, 0x2a00007, false, false},
      {{"wavenel", "-root"}, nullptr, DrawTarget::Root, 0, false, false},
      {{"wavenel", "--window-id", "77"}, nullptr, DrawTarget::ForeignWindow, 77, false, true},
      {{"wavenel", "-window-id", "0x10"}, nullptr, DrawTarget::ForeignWindow, 16, false, true},
      {{"wavenel", "--window", "--fps"}, nullptr, DrawTarget::Window, 0, true, false},
  };
  for (const Case& c : cases) {
    CommandLine r = parseArguments(c.argv, c.env);
    EXPECT_EQ(r.mode, SaverMode::Full) << c.argv[1];
    EXPECT_EQ(r.target, c.target) << c.argv[1];
    EXPECT_EQ(r.targetWindow, c.window) << c.argv[1];
    EXPECT_EQ(r.fps, c.fps) << c.argv[1];
    EXPECT_EQ(r.releaseMutex, c.releaseMutex) << c.argv[1];
  }
  CommandLine windows = parseArguments({"wavenel", "/p", "5678"}, nullptr);
  EXPECT_EQ(windows.mode, SaverMode::Preview);
  EXPECT_EQ(windows.parentWindow, 5678u);

  CommandLine snap = parseArguments({"wavenel", "--snapshot", "out.png", "--size", "640x360", "--seconds", "2.5",
                                     "--flag", "250"},
                                    nullptr);
  ASSERT_TRUE(snap.snapshot);
  EXPECT_EQ(*snap.snapshot, "out.png");
  EXPECT_EQ(snap.snapshotWidth, 640);
  EXPECT_EQ(snap.snapshotHeight, 360);
  EXPECT_DOUBLE_EQ(snap.snapshotSeconds, 2.5);
  EXPECT_EQ(snap.snapshotFlag, 250);
}


TEST(CommandLineTest, HelpAndVersionAreAnsweredWhateverElseIsGiven) {
  struct Case {
    std::vector<std::string> argv;
    CommandRequest request;
  };
  const Case cases[] = {
      {{"wavenel", "--help"}, CommandRequest::Help},   {{"wavenel", "-help"}, CommandRequest::Help},
      {{"wavenel", "-h"}, CommandRequest::Help},       {{"wavenel", "/?"}, CommandRequest::Help},
      {{"wavenel", "/s", "--help"}, CommandRequest::Help}, {{"wavenel", "--version"}, CommandRequest::Version},
      {{"wavenel", "-version"}, CommandRequest::Version}, {{"wavenel", "/s"}, CommandRequest::Run},
  };
  for (const Case& c : cases) EXPECT_EQ(parseArguments(c.argv, nullptr).request, c.request) << c.argv.back();
}

TEST(CommandLineTest, EachBadValueIsOneErrorLine) {
  struct Case {
    std::vector<std::string> argv;
    const char* env;
    const char* says;  // part of the line
    bool usage;
  };
  const Case cases[] = {
      {{"--frobnicate"}, nullptr, "unknown option \"--frobnicate\"", true},
      {{"--snapshot"}, nullptr, "--snapshot needs", false},
      {{"--snapshot", "--seconds", "2"}, nullptr, "--snapshot needs", false},
      {{"--snapshot", ""}, nullptr, "not a file name", false},
      {{"--snapshot", "a.png", "--size", "0x0"}, nullptr, "16x16 to 8192x8192", false},
      {{"--snapshot", "a.png", "--size", "-5x3"}, nullptr, "16x16 to 8192x8192", false},
      {{"--snapshot", "a.png", "--size", "100000x100000"}, nullptr, "16x16 to 8192x8192", false},
      {{"--snapshot", "a.png", "--size", "8193x100"}, nullptr, "16x16 to 8192x8192", false},
      {{"--snapshot", "a.png", "--size", "garbage"}, nullptr, "\"garbage\"", false},
      {{"--snapshot", "a.png", "--size", "640x360x2"}, nullptr, "16x16 to 8192x8192", false},
      {{"--snapshot", "a.png", "--seconds", "nan"}, nullptr, "0 to 600", false},
      {{"--snapshot", "a.png", "--seconds", "1e308"}, nullptr, "0 to 600", false},
      {{"--snapshot", "a.png", "--seconds", "-1"}, nullptr, "0 to 600", false},
      {{"--snapshot", "a.png", "--seconds", "3s"}, nullptr, "0 to 600", false},
      {{"--snapshot", "a.png", "--flag", "-1"}, nullptr, "not a flag id", false},
      {{"--snapshot", "a.png", "--flag", "60001"}, nullptr, "a folder id", false},
      {{"--snapshot", "a.png", "--flag", "999999"}, nullptr, "a folder id", false},
      {{"--snapshot", "a.png", "--flag", "250x"}, nullptr, "not a flag id", false},
      {{"--size", "640x360"}, nullptr, "need --snapshot", false},
      {{"--window-id", "0"}, nullptr, "not an X window id", false},
      {{"--window-id", "garbage"}, nullptr, "not an X window id", false},
      {{"--window-id", "-5"}, nullptr, "not an X window id", false},
      {{"--window-id"}, nullptr, "--window-id needs", false},
      {{"--root"}, "garbage", "$XSCREENSAVER_WINDOW \"garbage\"", false},
      {{"--root"}, "0", "$XSCREENSAVER_WINDOW", false},
      {{"--wind", "breezy"}, nullptr, "gusty|windy|blustery|hurricane", false},
      {{"--view", "--fps"}, nullptr, "--view needs one of scenic|closeup|macro|centered", false},
      {{"--delay", "0"}, nullptr, "1 to 3600", false},
      {{"--delay", "2.5"}, nullptr, "1 to 3600", false},
      {{"--delay", "99999999999999999999"}, nullptr, "1 to 3600", false},
      {{"--seed", "-1"}, nullptr, "0 to 4294967295", false},
      {{"--seed", "4294967296"}, nullptr, "0 to 4294967295", false},
      {{"--seed", "1.5"}, nullptr, "0 to 4294967295", false},
      {{"--display"}, nullptr, "--display needs", false},
      {{"--display", ""}, nullptr, "not a display name", false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{"wavenel"};
    argv.insert(argv.end(), c.argv.begin(), c.argv.end());
    CommandLine r = parseArguments(argv, c.env);
    EXPECT_EQ(r.request, CommandRequest::Error) << c.says;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    EXPECT_EQ(r.error.rfind("wavenel: ", 0), 0u) << r.error;
    EXPECT_EQ(r.usageOnError, c.usage) << c.says;
  }
}

TEST(CommandLineTest, RunOptionsOverrideForOneRunWhateverTheMode) {
  CommandLine r = parseArguments(
      {"wavenel", "--root", "--wind", "Hurricane", "--view", "macro", "--delay", "30", "--no-name", "--wireframe"},
      "0x42");
  EXPECT_EQ(r.request, CommandRequest::Run);
  EXPECT_EQ(r.mode, SaverMode::Full);
  EXPECT_EQ(r.targetWindow, 0x42u);
  EXPECT_EQ(r.overrides.windMode, WindMode::Hurricane);
  EXPECT_EQ(r.overrides.viewMode, ViewMode::Macro);
  EXPECT_EQ(r.overrides.switchDelay, 30);
  EXPECT_EQ(r.overrides.flagInfoMode, 0);
  EXPECT_TRUE(r.wireframe);

  // With a Windows switch the switch picks the mode and the options ride along.
  CommandLine preview = parseArguments({"wavenel", "--delay", "9", "/p", "5678"}, nullptr);
  EXPECT_EQ(preview.mode, SaverMode::Preview);
  EXPECT_EQ(preview.parentWindow, 5678u);
  EXPECT_EQ(preview.overrides.switchDelay, 9);
  // Options for a run and no switch: a run, not the dialog.
  EXPECT_EQ(parseArguments({"wavenel", "--fps"}, nullptr).mode, SaverMode::Full);
  EXPECT_EQ(parseArguments({"wavenel"}, nullptr).mode, SaverMode::Config);
  // Single-letter Windows switches keep their rules.
  EXPECT_EQ(parseArguments({"wavenel", "-x"}, nullptr).mode, SaverMode::Full);
  EXPECT_EQ(parseArguments({"wavenel", "-foo"}, nullptr).request, CommandRequest::Run);
}

// The display, the window system and the seed go with every kind of
// start, as the hacks' -display does; a seed alone asks for a run, a
// display alone does not.
TEST(CommandLineTest, DisplayAndSeedGoWithAnyStart) {
  struct Case {
    std::vector<std::string> argv;
    SaverMode mode;
    std::optional<std::string> display;
    std::optional<std::uint32_t> seed;
    std::optional<std::string> windowSystem = std::nullopt;
  };
  const Case cases[] = {
      {{"wavenel", "-display", ":7", "--window", "--seed", "42"}, SaverMode::Full, ":7", 42},
      {{"wavenel", "--snapshot", "a.png", "--seed", "4294967295"}, SaverMode::Full, std::nullopt, 4294967295u},
      {{"wavenel", "--display", "host:1.0", "/c"}, SaverMode::Config, "host:1.0", std::nullopt},
      {{"wavenel", "--display", ":3"}, SaverMode::Config, ":3", std::nullopt},
      {{"wavenel", "--seed", "0"}, SaverMode::Full, std::nullopt, 0u},
      {{"wavenel", "/s", "-seed", "9", "-display", ":2"}, SaverMode::Full, ":2", 9u},
      {{"wavenel", "--window-system", "wayland", "/s"}, SaverMode::Full, std::nullopt, std::nullopt, "wayland"},
      {{"wavenel", "/c", "-window-system", "X11"}, SaverMode::Config, std::nullopt, std::nullopt, "x11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joinCommandLine(c.argv));
    CommandLine r = parseArguments(c.argv, nullptr);
    EXPECT_EQ(r.request, CommandRequest::Run) << r.error;
    EXPECT_EQ(r.mode, c.mode);
    EXPECT_EQ(r.display, c.display);
    EXPECT_EQ(r.seed, c.seed);
    EXPECT_EQ(r.windowSystem, c.windowSystem);
  }
  const CommandLine bad = parseArguments({"wavenel", "--window-system", "mir"}, nullptr);
  EXPECT_EQ(bad.request, CommandRequest::Error);
  EXPECT_EQ(bad.error, "wavenel: --window-system \"mir\": not one of x11|wayland");
}

TEST(CommandLineTest, TheUsageHasOneLinePerSwitchAndOption) {
  const std::string usage = usageText();
  for (const SwitchSpec& s : windowsSwitches())
    EXPECT_NE(usage.find(std::string("  ") + s.form + "  "), std::string::npos) << s.form;
  for (const OptionSpec& o : longOptions()) {
    std::size_t at = usage.find(std::string("\n  --") + o.name + " ");
    ASSERT_NE(at, std::string::npos) << o.name;
    EXPECT_NE(usage.substr(at, usage.find('\n', at + 1) - at).find(o.help), std::string::npos) << o.name;
  }
}

}  // namespace
}  // namespace wavenel::test
