#pragma once
// The configuration dialog wired to the running saver's shell, and to no
// saver at all for configuration runs.

#include <cstdint>

namespace wavenel {

// Installs the runner the shell's dialog keys use.
void installDialogRunner();
// The dialog without a running saver; returns its result.
int runConfigurationDialog(std::uint64_t owner, int page);

}  // namespace wavenel
