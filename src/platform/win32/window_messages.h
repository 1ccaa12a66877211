#pragma once
// The window messages Windows sends or posts to the saver's window, as the
// shell's message records: what the window's procedure sees becomes the
// same records the Linux window layer makes of its events.

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/accelerators.h"
#include "platform/window_message.h"

namespace wavenel::win32 {

// Shift, Ctrl and Alt as the accelerator flags, from the keyboard state
// that came with the message being handled.
std::uint16_t heldModifiers();

// The records for one message with the accelerators applied (a key that
// is an accelerator becomes its command, never a key), given the held
// modifiers; empty for messages the shell does not handle.
std::vector<WindowMessage> translateWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, std::uint16_t modifiers,
                                                  const std::vector<Accelerator>& accelerators);

}  // namespace wavenel::win32
