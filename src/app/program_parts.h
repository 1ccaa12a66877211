#pragma once
// The program's parts as both entry points wire them: the saver's host and
// scene, the preview, the dialog and the cloths.

#include "shell/start_up.h"

namespace wavenel {

// Also registers the dialog's window class and installs the dialog runner
// the saver's keys use.
ProgramParts programParts();

}  // namespace wavenel
