#pragma once
// SDL's events as the shell's message records.

#include <cstdint>
#include <vector>

#include "platform/accelerators.h"
#include "platform/window_message.h"

union SDL_Event;

namespace wavenel {

// Virtual-key number of an SDL key code, or 0 when the key has none.
std::uint32_t virtualKeyOf(std::int32_t sdlKey);

// The records for one SDL event (with the accelerators applied), if it is
// one the shell handles. windowId 0 accepts events of any window.
std::vector<WindowMessage> translateEvent(const SDL_Event& event, std::uint32_t windowId,
                                          const std::vector<Accelerator>& accelerators);

}  // namespace wavenel
