#pragma once
// The keyboard commands: what each command id does. Commands that change
// the scene are passed on to the scene's hook.

#include <cstdint>

namespace wavenel {

class RenderShell;

// Command ids.
enum Command : std::uint16_t {
  kCmdAbout = 40000,
  kCmdFullScreen = 40002,
  kCmdStatistics = 40003,
  kCmdExit = 40004,
  kCmdHelp = 40005,
  kCmdMouseExit = 40008,
  kCmdWireframe = 40009,
  kCmdBlankspace = 40023,
  kCmdRestore = 40036,
  kCmdSwallowCtrlAltDelete = 40037,
  kCmdSwallowAltTab = 40041,
  kCmdSwallowCtrlAltF = 40042,
  kCmdFlags = 40043,
  kCmdDrop = 40071,
  kCmdView = 40072,
  kCmdFlagPositionFile = 40073,
  kCmdNext = 40074,
  kCmdWind = 40075,
  kCmdFlagInfo = 40106,
  kCmdTuning = 40121,
};

class ShellCommands {
 public:
  // Carries out the command; tuning commands only while the tuning mode is on.
  static std::intptr_t run(RenderShell& shell, std::uint16_t id);
  static bool isTuningCommand(std::uint16_t id);
  // Whether a held key repeats the command: the steps of a value (tuning
  // colours, light, placement, wind, subdivision), not switches or dialogs.
  static bool repeatsWhenHeld(std::uint16_t id);
};

}  // namespace wavenel
