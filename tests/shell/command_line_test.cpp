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

}  // namespace
}  // namespace wavenel::test
