#pragma once
// Screen-saver passwords. Linux has no such per-saver service (the screen
// locker guards the session), so verification always succeeds and a
// change does nothing.

#include <cstdint>

namespace wavenel {

bool verifyPassword(std::uint64_t window);
void changePassword(std::uint64_t parentWindow);

}  // namespace wavenel
