#pragma once
// The keyboard commands: the shell's part of each command of the table.
// Every command is then passed on to the scene's hook.

#include <cstdint>

#include "shell/command_table.h"

namespace wavenel {

class RenderShell;

class ShellCommands {
 public:
  // Carries out the command; tuning commands only while the tuning mode is on.
  static std::intptr_t run(RenderShell& shell, std::uint16_t id);
  // Whether a held key repeats the command.
  static bool repeatsWhenHeld(std::uint16_t id);
};

}  // namespace wavenel
