#pragma once
// The tabbed configuration dialog as a native Win32 dialog: the frame of
// template 230 with its tab control, OK, Cancel and the link to the
// maker's site, and the pages of templates 231, 232, 234 and 235 inside
// it. The same entry points as the Qt dialog (config/settings_dialog.h);
// what the frame and the pages do lies below, in dialog/.

#include <cstdint>

#include "dialog/dialog_entry.h"
#include "dialog/dialog_ids.h"
#include "dialog/dialog_owner.h"

namespace wavenel {

// registerDialogClass (dialog/dialog_entry.h) readies the common controls
// the pages use; runSettingsDialog's ownerWindow is an HWND here.

// Opens the link buttons' address (dialog/link_target.h) with the shell's
// "open" verb; whether it opened.
bool openLinkAddress();

}  // namespace wavenel
