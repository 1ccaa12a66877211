#pragma once
// A headless run: the real saver in a hidden window (or on SDL's offscreen
// driver without a display) for some seconds of simulated time, its last
// frame written as a PNG file.

#include "shell/command_line.h"

namespace wavenel {

// Returns the exit code: 0 when the picture was written.
int runSnapshot(const CommandLine& line);

}  // namespace wavenel
