#pragma once
// Message boxes and questions as the system's own message boxes.

#include "platform/message_box.h"

namespace wavenel::win32 {

// Makes showMessageBox and askOkCancel use MessageBoxW.
void installMessagePresenter();

}  // namespace wavenel::win32
