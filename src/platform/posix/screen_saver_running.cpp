#include "platform/screen_saver_running.h"

namespace wavenel {

// The screen saver daemons start and stop their programs themselves.
void announceScreenSaverRunning(bool) {}

}  // namespace wavenel
