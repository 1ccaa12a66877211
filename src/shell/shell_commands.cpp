#include "shell/shell_commands.h"

#include <cstdio>
#include <iterator>

#include "shell/password.h"
#include "shell/render_shell.h"
#include "shell/settings.h"

namespace wavenel {
namespace {

using Effect = void (*)(RenderShell&);

struct CommandEntry {
  std::uint16_t id;
  Effect effect;  // the shell's own part; null when the scene does it all
};

int next(int value, int last) { return value >= last ? 0 : value + 1; }

// R: the settings the keyboard can change go back to their defaults.
void restoreKeyboardSettings(RenderShell& shell) {
  copySettings(SaverSettings{}, settings(), &SettingRow::restoredByR);
  shell.setStatistics(false);
}

}  // namespace

class ShellCommandAccess {
 public:
  static void openDialog(RenderShell& s, int page) { s.openDialog(page); }
  static void setWireframe(RenderShell& s, int index) { s.wireframe_ = index; }
  static void setTuning(RenderShell& s, bool on) { s.tuning_ = on; }
  static void close(RenderShell& s) { s.handleMessage({MessageKind::Close}); }
};

namespace {

const CommandEntry kCommands[] = {
    {kCmdAbout, [](RenderShell& s) { ShellCommandAccess::openDialog(s, 5); }},
    {kCmdHelp, [](RenderShell& s) { ShellCommandAccess::openDialog(s, 4); }},
    {kCmdFlags, [](RenderShell& s) { ShellCommandAccess::openDialog(s, 2); }},
    {kCmdFullScreen, [](RenderShell& s) { s.toggleFullScreen(); }},
    {kCmdStatistics, [](RenderShell& s) { s.setStatistics(!s.statistics()); }},
    {kCmdExit, [](RenderShell& s) { ShellCommandAccess::close(s); }},
    {kCmdMouseExit,
     [](RenderShell& s) {
       if (verifyPassword(s.windowState().window)) settings().mouseExit = !settings().mouseExit;
     }},
    {kCmdWireframe, [](RenderShell& s) { ShellCommandAccess::setWireframe(s, next(s.wireframeIndex(), 1)); }},
    {kCmdBlankspace, [](RenderShell&) { settings().blankspace = !settings().blankspace; }},
    {kCmdRestore,
     [](RenderShell& s) {
       restoreKeyboardSettings(s);
       ShellCommandAccess::setWireframe(s, 0);
     }},
    {kCmdView, [](RenderShell&) { settings().viewMode = next(settings().viewMode, 3); }},
    {kCmdFlagPositionFile,
     [](RenderShell&) {
       if (std::FILE* f = std::fopen("flagpos.txt", "wb")) std::fclose(f);
     }},
    {kCmdWind, [](RenderShell&) { settings().windMode = next(settings().windMode, 3); }},
    {kCmdFlagInfo, [](RenderShell&) { settings().flagInfoMode = settings().flagInfoMode ? 0 : 1; }},
    {kCmdTuning, [](RenderShell& s) { ShellCommandAccess::setTuning(s, !s.tuningMode()); }},
    {kCmdSwallowCtrlAltDelete, nullptr},
    {kCmdSwallowAltTab, nullptr},
    {kCmdSwallowCtrlAltF, nullptr},
    {kCmdDrop, nullptr},
    {kCmdNext, nullptr},
};

// Ids of the commands that work only in the tuning mode.
bool inTuningRange(std::uint16_t id) {
  return (id >= 40076 && id <= 40105) || (id >= 40107 && id <= 40118) || id == 40045 || id == 40046 ||
         id == 40047 || id == 40122;
}

// The placement keys switch to manual placement; the scene moves the flag.
bool isPlacementCommand(std::uint16_t id) { return id >= 40094 && id <= 40099; }

}  // namespace

bool ShellCommands::isTuningCommand(std::uint16_t id) { return inTuningRange(id); }

bool ShellCommands::repeatsWhenHeld(std::uint16_t id) {
  struct Range {
    std::uint16_t first, last;
  };
  // Colour, level and specular steps; placement; light angles; wind; subdivision.
  constexpr Range kStepCommands[] = {{40076, 40093}, {40094, 40099}, {40100, 40103}, {40107, 40110}, {40114, 40115}};
  for (const Range& r : kStepCommands)
    if (id >= r.first && id <= r.last) return true;
  return false;
}

std::intptr_t ShellCommands::run(RenderShell& shell, std::uint16_t id) {
  if (inTuningRange(id)) {
    if (!shell.tuningMode()) return 0;
    if (isPlacementCommand(id)) settings().viewMode = 4;
    shell.handleSceneCommand(id);
    return 0;
  }
  for (const CommandEntry& c : kCommands) {
    if (c.id != id) continue;
    if (c.effect) c.effect(shell);
    shell.handleSceneCommand(id);
    return 0;
  }
  return 0;
}

}  // namespace wavenel
