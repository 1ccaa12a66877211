#include "platform/screen_saver_running.h"

#include <windows.h>

namespace wavenel {

void announceScreenSaverRunning(bool running) {
  SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, running ? TRUE : FALSE, nullptr, 0);
}

}  // namespace wavenel
