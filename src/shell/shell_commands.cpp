#include "shell/shell_commands.h"

#include <cstdio>

#include "shell/password.h"
#include "settings/settings.h"

namespace wavenel {
namespace {

// The value after `value` in a cycle that ends at `last`.
template <typename Mode>
std::int32_t next(std::int32_t value, Mode last) {
  return value >= static_cast<std::int32_t>(last) ? 0 : value + 1;
}

// R: the settings the keyboard can change go back to their defaults.
void restoreKeyboardSettings(CommandTarget& shell) {
  copySettings(SaverSettings{}, settings(), &SettingRow::restoredByR);
  shell.setStatistics(false);
}

void runShellAction(CommandTarget& shell, ShellAction action) {
  SaverSettings& s = settings();
  switch (action) {
    case ShellAction::None: break;
    case ShellAction::AboutPage: shell.openDialog(DialogPage::About); break;
    case ShellAction::HelpPage: shell.openDialog(DialogPage::Help); break;
    case ShellAction::FlagsPage: shell.openDialog(DialogPage::Flags); break;
    case ShellAction::FullScreen: shell.toggleFullScreen(); break;
    case ShellAction::Statistics: shell.setStatistics(!shell.statistics()); break;
    case ShellAction::Exit: shell.requestClose(); break;
    case ShellAction::MouseExit:
      if (verifyPassword(shell.commandWindow())) s.mouseExit = !s.mouseExit;
      break;
    case ShellAction::Wireframe: shell.setWireframe(next(shell.wireframeIndex(), 1)); break;
    case ShellAction::Blankspace: s.blankspace = !s.blankspace; break;
    case ShellAction::Restore:
      restoreKeyboardSettings(shell);
      shell.setWireframe(0);
      break;
    case ShellAction::View: s.viewMode = nextMode(kViewModes, s.viewMode); break;
    case ShellAction::FlagPositionFile:
      if (std::FILE* f = std::fopen("flagpos.txt", "wb")) std::fclose(f);
      break;
    case ShellAction::Wind: s.windMode = nextMode(kWindModes, s.windMode); break;
    case ShellAction::FlagInfo: s.flagInfoMode = s.flagInfoMode ? 0 : 1; break;
    case ShellAction::Tuning: shell.setTuningMode(!shell.tuningMode()); break;
    case ShellAction::ManualPlacement: s.viewMode = ViewMode::Manual; break;
  }
}

}  // namespace

void ShellCommands::run(CommandTarget& shell, const CommandRow& command) { runShellAction(shell, command.shell); }

}  // namespace wavenel
