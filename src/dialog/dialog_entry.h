#pragma once
// The configuration dialog's entry points, which each toolkit's dialog
// implements (config/ with Qt's widgets, config_win32/ with Win32
// controls): the program calls them without knowing which it links.

#include <cstdint>

#include "dialog/dialog_owner.h"
#include "platform/message_box.h"

namespace wavenel {

// Once at start-up, before any dialog.
void registerDialogClass();

// 1 when the user pressed OK, 0 when cancelled or when the language module
// has no frame template. owner is null for configuration without a saver;
// page is 1, 2, 4 or 5 (anything else opens 1). ownerWindow is the native
// window the dialog belongs to when there is no saver owner (0 for none).
int runSettingsDialog(DialogOwner* owner, int page, DisplayModeTable* modes = nullptr, std::uintptr_t ownerWindow = 0);

// The entry points as a table, which a dialog built as a module of its own
// exports under kDialogEntriesSymbol (on Linux the Qt dialog, so that only a
// run that opens a dialog loads Qt).
struct DialogEntries {
  int (*runSettingsDialog)(DialogOwner* owner, int page, DisplayModeTable* modes, std::uintptr_t ownerWindow);
  // A question and a message in the dialog's own look, before a dialog
  // opens (the configuration run's offers); the question is true for its
  // first button.
  bool (*askQuestion)(const MessageBoxRequest& request);
  void (*showMessage)(const MessageBoxRequest& request);
};
inline constexpr const char* kDialogEntriesSymbol = "wavenel_dialog_entries";

}  // namespace wavenel
