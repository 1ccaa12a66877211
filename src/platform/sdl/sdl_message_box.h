#pragma once
// Message boxes and questions on SDL.

#include "platform/message_box.h"

namespace wavenel {

// Makes showMessageBox use SDL's message box; does nothing without a display.
void installSdlMessagePresenter();

}  // namespace wavenel
