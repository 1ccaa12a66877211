#pragma once
// The keyboard commands: the shell's part of each command of the table.
// The shell then hands the same row to the scene's hook.

#include <cstdint>

#include "shell/command_table.h"

namespace wavenel {

// What the keyboard commands may do to the shell: all they see of it.
class CommandTarget {
 public:
  virtual bool tuningMode() const = 0;
  virtual void setTuningMode(bool on) = 0;
  virtual bool statistics() const = 0;
  virtual void setStatistics(bool on) = 0;
  virtual int wireframeIndex() const = 0;
  virtual void setWireframe(int index) = 0;
  // The window the password check runs for.
  virtual std::uint64_t commandWindow() const = 0;
  // Pauses, runs the configuration dialog on the page, and resumes.
  virtual void openDialog(DialogPage page) = 0;
  virtual void toggleFullScreen() = 0;
  // As a close request from the window: the password check, then the end.
  virtual void requestClose() = 0;

 protected:
  ~CommandTarget() = default;
};

class ShellCommands {
 public:
  // Carries out the shell's part of the command (the caller has checked
  // the tuning mode for tuning commands).
  static void run(CommandTarget& shell, const CommandRow& command);
};

}  // namespace wavenel
