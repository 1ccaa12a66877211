// The program's side of the dialog module (Linux): the Qt dialog is loaded,
// and Qt with it, the first time a dialog is asked for, so that a saver
// run maps none of it.

#include <cstdio>
#include <string>

#include "app/dialog_loader.h"
#include "library/texts.h"
#include "dialog/dialog_entry.h"
#include "platform/message_box.h"
#include "platform/code_module.h"
#include "platform/paths.h"

#ifndef WAVENEL_INSTALLED_DIALOG
#define WAVENEL_INSTALLED_DIALOG "wavenel-dialog.so"
#endif

namespace wavenel {
namespace {

constexpr const char* kDialogModule = "wavenel-dialog.so";

const DialogEntries* loadDialog() {
  // Beside the program as built, else where it is installed; never found
  // from the working directory.
  // Without the program's own folder start-up has said that there is no dialog.
  if (programDirectory().empty()) return nullptr;
  std::string error;
  for (const std::filesystem::path& path :
       {programDirectory() / kDialogModule, (programDirectory() / WAVENEL_INSTALLED_DIALOG).lexically_normal()}) {
    if (const void* entries = moduleSymbol(path, kDialogEntriesSymbol, error))
      return static_cast<const DialogEntries*>(entries);
  }
  std::fprintf(stderr, translated("wavenel: cannot load the configuration dialog: %s\n"), error.c_str());
  return nullptr;
}

const DialogEntries* dialogEntries() {
  static const DialogEntries* const entries = loadDialog();
  return entries;
}

}  // namespace

// The module's dialog readies Qt itself before its first window.
void registerDialogClass() {}

int runSettingsDialog(DialogOwner* owner, int page, DisplayModeTable* modes, std::uintptr_t ownerWindow) {
  const DialogEntries* entries = dialogEntries();
  return entries ? entries->runSettingsDialog(owner, page, modes, ownerWindow) : 0;
}

DialogLookMessages::DialogLookMessages() {
  if (const DialogEntries* entries = dialogEntries()) {
    setQuestionPresenter(entries->askQuestion);
    setMessagePresenter(entries->showMessage);
  }
}

DialogLookMessages::~DialogLookMessages() {
  setQuestionPresenter({});
  setMessagePresenter({});
}

}  // namespace wavenel
