#include "shell/password.h"

namespace wavenel {

bool verifyPassword(std::uint64_t) { return true; }

void changePassword(std::uint64_t) {}

}  // namespace wavenel
