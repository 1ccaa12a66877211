#pragma once
// The tabbed configuration dialog as a native Win32 dialog: the frame of
// template 230 with its tab control, OK, Cancel and the link to the
// maker's site, and the pages of templates 231, 232, 234 and 235 inside
// it. The same entry points as the Qt dialog (config/settings_dialog.h);
// what the frame and the pages do lies below, in dialog/.

#include <cstdint>

#include "dialog/dialog_ids.h"
#include "dialog/dialog_owner.h"

namespace wavenel {

// Once at start-up, before any dialog: the common controls the pages use.
void registerDialogClass();

// 1 when the user pressed OK, 0 when cancelled or when the language module
// has no frame template. owner is null for configuration without a saver;
// page is 1, 2, 4 or 5 (anything else opens 1). ownerWindow is the window
// (HWND) the dialog belongs to when there is no saver owner (0 for none).
int runSettingsDialog(DialogOwner* owner, int page, DisplayModeTable* modes = nullptr, std::uintptr_t ownerWindow = 0);

// Opens the maker's site (string 374) with the shell's "open" verb, only
// for an http or https address; whether it opened.
bool openMakerSite();

}  // namespace wavenel
