// The configuration dialog of the Windows program. Its native property
// dialog is not built yet: until it is, /c and the saver's dialog keys say
// so in a message box, and the settings stay as they are.
#include "app/main_dialog.h"

#include "library/texts.h"
#include "platform/message_box.h"
#include "platform/video.h"
#include "shell/render_shell.h"

namespace wavenel {
namespace {

constexpr const char* kNoDialog = "The configuration dialog is not part of this build yet; the settings are unchanged.";

void sayThereIsNoDialog() {
  initVideo();  // installs the system's message boxes
  showMessageBox(text(420, "Wavenel"), kNoDialog, MessageIcon::Information);
}

}  // namespace

void installDialogRunner() {
  RenderShell::setDialogRunner([](RenderShell&, int) {
    sayThereIsNoDialog();
    return 0;
  });
}

int runConfigurationDialog(std::uint64_t, int) {
  sayThereIsNoDialog();
  return 0;
}

}  // namespace wavenel
