// The Qt dialog as a module of its own: the program loads it, and Qt with
// it, only when a dialog is asked for.

#include "config/message_boxes.h"
#include "dialog/dialog_entry.h"

extern "C" __attribute__((visibility("default"))) const wavenel::DialogEntries wavenel_dialog_entries{
    [](wavenel::DialogOwner* owner, int page, wavenel::DisplayModeTable* modes, std::uintptr_t ownerWindow) {
      return wavenel::runSettingsDialog(owner, page, modes, ownerWindow);
    },
    wavenel::askInDialogLook, wavenel::showInDialogLook};
