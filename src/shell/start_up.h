#pragma once
// The program's entry: one full-screen instance at a time, the program's
// folder as working directory, the flag library and the settings loaded
// for every run mode, then the configuration dialog, the preview, the
// password change, a headless snapshot or the saver run.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/command_line.h"

namespace wavenel {

class RenderShell;
class ShellHost;

// What the program wires in from the libraries above the shell.
struct ProgramParts {
  // The window and 3D environment of a saver run.
  std::function<std::unique_ptr<ShellHost>(const CommandLine&)> makeHost;
  // The application object on that host (the scene's class), set up for
  // the run the command line asks for.
  std::function<std::unique_ptr<RenderShell>(ShellHost&, const CommandLine&)> makeApplication;
  // The configuration dialog without a running saver (owner: a window id or 0).
  std::function<int(std::uint64_t owner, int page)> runDialog;
  // The preview inside a foreign window.
  std::function<int(std::uint64_t parent)> runPreview;
  // A headless run that writes a picture; returns the exit code.
  std::function<int(const CommandLine&)> runSnapshot;
  // The two cloth objects that live for the whole process.
  std::function<void()> createCloths;
  std::function<void()> destroyCloths;
  // Whether the long options are read beside the Windows switches (the
  // Linux program); without them the line is the Windows one alone.
  bool longOptions = true;
};

// Process-wide start-up state.
struct StartUpState {
  std::string startFolder;  // the working directory the program was started in
  std::string programPath;
  std::string programFolder;
  std::string programFileName;
  bool announce = true;         // tell the system a screen saver runs
};

StartUpState& startUpState();

// The exit code when the display cannot be opened (a line on standard
// error says which).
inline constexpr int kNoDisplayExit = 2;

// Runs the program; returns its exit code: 1 after a completed saver run,
// kNoDisplayExit without a display, 0 otherwise.
int runProgram(const std::vector<std::string>& argv, const ProgramParts& parts);

}  // namespace wavenel
