#pragma once
// The run mode from a screen saver's command line ("/s", "/c:1234",
// "/p 5678", "-a 42", "/t"), with the XScreenSaver options beside it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wavenel {

enum class SaverMode : std::int32_t {
  Config = 0,          // sm_Config: no switch, or /c
  Preview = 1,         // sm_Preview: /p with a window
  Full = 2,            // sm_Full: /s, any other letter, or a path with ".exe"
  Test = 3,            // sm_Test: /t, run as Full without announcing
  PasswordChange = 4,  // sm_Passwordchange: /a with a window
};

// Where an XScreenSaver-style run draws.
enum class DrawTarget {
  Default,      // our own window (full screen unless windowed)
  Root,         // --root: the window in $XSCREENSAVER_WINDOW, else the whole screen
  ForeignWindow,  // --window-id N: inside that X window (the settings preview)
  Window,       // --window: a windowed run
};

struct CommandLine {
  SaverMode mode = SaverMode::Config;
  std::uint64_t parentWindow = 0;  // 0 when none
  bool releaseMutex = false;       // configuration, preview, password and test runs give it up
  bool announce = true;            // off for a path with ".exe"
  bool foregroundOwner = false;    // /c without a number: owned by the foreground window
  DrawTarget target = DrawTarget::Default;
  std::uint64_t targetWindow = 0;  // for Root (from the environment) and ForeignWindow
  bool fps = false;                // --fps: the statistics line on
  // --snapshot FILE [--size WxH] [--seconds S] [--flag ID]: a headless run.
  std::optional<std::string> snapshot;
  int snapshotWidth = 1280, snapshotHeight = 720;
  double snapshotSeconds = 6.0;
  std::optional<std::int32_t> snapshotFlag;
};

// The Windows-style rules on the full command line, program path first.
CommandLine parseCommandLine(std::string_view line);

// The program's arguments: the XScreenSaver and snapshot options when
// present, otherwise the Windows-style rules on the joined line.
// screensaverWindow is the value of $XSCREENSAVER_WINDOW, if any.
CommandLine parseArguments(const std::vector<std::string>& argv, const char* screensaverWindow);

// Joins arguments into one line as a shell would show it, quoting the
// program path when it holds a blank.
std::string joinCommandLine(const std::vector<std::string>& argv);

}  // namespace wavenel
