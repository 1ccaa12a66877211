// Wavenel.scr: the Windows program's entry point. Windows starts a screen
// saver with its own switches only (/s, /c, /c:N, /p N, /a N, /t); the
// long options of the Linux program (XScreenSaver's among them) are not
// read here. The arguments come as UTF-16 and go on as UTF-8.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/main_dialog.h"
#include "dialog/dialog_entry.h"
#include "platform/paths.h"
#include "scene/flag_saver_app.h"
#include "shell/preview.h"
#include "shell/render_shell.h"
#include "shell/saver_host.h"
#include "shell/start_up.h"

int wmain(int argc, wchar_t** argv) {
  using namespace wavenel;
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(utf8FromPath(std::filesystem::path(argv[i])));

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
  parts.createCloths = createCloths;
  parts.destroyCloths = destroyCloths;
  parts.longOptions = false;
  return runProgram(arguments, parts);
}
