#pragma once
// Questions and messages as Qt message boxes, for a configuration run
// before its dialog opens.

#include "platform/message_box.h"

namespace wavenel {

// True for the first button (Yes, OK).
bool askInDialogLook(const MessageBoxRequest& request);
void showInDialogLook(const MessageBoxRequest& request);

}  // namespace wavenel
