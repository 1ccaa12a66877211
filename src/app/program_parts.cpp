#include "app/program_parts.h"

#include <memory>

#include "app/main_dialog.h"
#include "dialog/dialog_entry.h"
#include "scene/flag_saver_app.h"
#include "shell/preview.h"
#include "shell/render_shell.h"
#include "shell/saver_host.h"

namespace wavenel {

ProgramParts programParts() {
  ProgramParts parts;
  parts.makeHost = [](const CommandLine& line) -> std::unique_ptr<ShellHost> {
    return std::make_unique<SaverHost>(line);
  };
  parts.makeApplication = [](ShellHost& host, const CommandLine& line) -> std::unique_ptr<RenderShell> {
    auto app = std::make_unique<FlagSaverApp>(host);
    app->randomSeed = line.seed;
    return app;
  };
  parts.runPreview = runPreview;
  parts.runDialog = runConfigurationDialog;
  registerDialogClass();
  installDialogRunner();
  parts.createCloths = createCloths;
  parts.destroyCloths = destroyCloths;
  return parts;
}

}  // namespace wavenel
