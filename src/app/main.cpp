// Wavenel: the program's entry point wires the scene and the dialog into
// the shell's start-up.
#include <memory>
#include <string>
#include <vector>

#include "dialog/dialog_entry.h"
#include "scene/flag_saver_app.h"
#include "app/snapshot.h"
#include "app/main_dialog.h"
#include "shell/preview.h"
#include "shell/render_shell.h"
#include "shell/saver_host.h"
#include "shell/start_up.h"

int main(int argc, char** argv) {
  using namespace wavenel;
  ProgramParts parts;
  parts.makeHost = [](const CommandLine& line) -> std::unique_ptr<ShellHost> {
    return std::make_unique<SaverHost>(line);
  };
  parts.makeApplication = [](ShellHost& host) -> std::unique_ptr<RenderShell> {
    return std::make_unique<FlagSaverApp>(host);
  };
  parts.runPreview = runPreview;
  parts.runDialog = runConfigurationDialog;
  registerDialogClass();
  installDialogRunner();
  parts.runSnapshot = runSnapshot;
  parts.createCloths = createCloths;
  parts.destroyCloths = destroyCloths;
  return runProgram(std::vector<std::string>(argv, argv + argc), parts);
}
