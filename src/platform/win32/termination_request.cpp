#include "platform/termination_request.h"

#include <windows.h>

#include <atomic>

// Windows has no SIGTERM. What ends a loop that reads no window queue
// from outside is a console's control event: Ctrl+C or Ctrl+Break where
// the run was started (a snapshot from a script), or its console being
// closed. Windows calls the handler on a thread of its own; while a watch
// lives the handler takes the event (the process is not ended by the
// default handler) and only sets the flag. A window's WM_CLOSE is the
// window system's and reaches its own loop. There is no pipe: the flag is
// what a loop polls.

namespace wavenel {
namespace {

std::atomic<bool> gRequested{false};
int gWatches = 0;  // made and ended on the main thread

BOOL WINAPI onControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      gRequested = true;
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

struct TerminationWatch::State {
  bool previousRequested = gRequested;
};

TerminationWatch::TerminationWatch() : state_(std::make_unique<State>()) {
  if (gWatches++ == 0) SetConsoleCtrlHandler(onControl, TRUE);
}

// An inner watch hands a request to the outer one; the outermost's loop
// having ended is the answer to it (nobody before it to pass it on to).
TerminationWatch::~TerminationWatch() {
  const bool came = gRequested;
  if (--gWatches == 0) {
    SetConsoleCtrlHandler(onControl, FALSE);
    gRequested = false;
  } else {
    gRequested = state_->previousRequested || came;
  }
}

int TerminationWatch::readFd() const { return -1; }

bool TerminationWatch::requested() const { return gRequested; }

}  // namespace wavenel
