#pragma once
// The run mode from a screen saver's command line ("/s", "/c:1234",
// "/p 5678", "-a 42", "/t"), with the XScreenSaver options beside it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"
#include "shell/option_table.h"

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

// What the command line asks for besides a run.
enum class CommandRequest {
  Run,
  Help,     // print the usage, exit 0
  Version,  // print the title and version, exit 0
  AddToXScreenSaver,  // add Wavenel to the user's XScreenSaver list, say what was done
  Error,    // a bad option or value: one line on stderr, exit 1
};

// The long options and the Windows switches (shell/option_table.h).
std::span<const OptionSpec> longOptions();
std::span<const SwitchSpec> windowsSwitches();

// Bounds of the values.
inline constexpr int kSnapshotSideMin = 16, kSnapshotSideMax = 8192;  // pixels
inline constexpr double kSnapshotSecondsMax = 600;                    // simulated seconds
inline constexpr int kDelayMin = 1, kDelayMax = 3600;                 // seconds between flags

struct CommandLine {
  SaverMode mode = SaverMode::Config;
  CommandRequest request = CommandRequest::Run;
  std::string error;               // the line to print for CommandRequest::Error
  bool usageOnError = false;       // an unknown option: the usage follows the line
  std::uint64_t parentWindow = 0;  // 0 when none
  bool releaseMutex = false;       // configuration, preview, password and test runs give it up
  bool announce = true;            // off for a path with ".exe"
  bool foregroundOwner = false;    // /c without a number: owned by the foreground window
  DrawTarget target = DrawTarget::Default;
  std::uint64_t targetWindow = 0;  // for Root (from the environment) and ForeignWindow
  bool fps = false;                // --fps: the statistics line on
  bool wireframe = false;          // --wireframe: the flag drawn as lines
  RunOverrides overrides;          // --wind, --view, --delay, --name, --no-name: for this run, never stored
  // --snapshot FILE [--size WxH] [--seconds S] [--flag ID]: a headless run.
  std::optional<std::string> snapshot;
  int snapshotWidth = 1280, snapshotHeight = 720;
  double snapshotSeconds = 6.0;
  std::optional<std::int32_t> snapshotFlag;
  std::optional<std::string> display;  // --display NAME: the X display for this run, before any is opened
  std::optional<std::string> windowSystem;  // --window-system x11|wayland: instead of the session's own
  std::optional<std::string> language;  // --language CODE: the texts' language, not the locale's nor the stored one
  std::optional<std::uint32_t> seed;   // --seed N: the scene's random numbers start from N, not the clock
};

// The Windows-style rules on the full command line, program path first.
CommandLine parseCommandLine(std::string_view line);

// The program's arguments: the long options of the table, then the
// Windows-style rules on the remaining words. screensaverWindow is the value
// of $XSCREENSAVER_WINDOW, if any.
CommandLine parseArguments(const std::vector<std::string>& argv, const char* screensaverWindow);

// The usage text: one line per Windows switch and per long option.
std::string usageText();

// Prints (and does) what a Help, Version, AddToXScreenSaver or Error request
// asks for; returns the exit code.
int answerRequest(const CommandLine& line, const std::string& productTitle);

// Joins arguments into one line as a shell would show it, quoting the
// program path when it holds a blank.
std::string joinCommandLine(const std::vector<std::string>& argv);

}  // namespace wavenel
