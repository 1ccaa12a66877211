#include "platform/termination_request.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace wavenel {
namespace {

volatile std::sig_atomic_t gRequested = 0;
volatile std::sig_atomic_t gWriteFd = -1;

void onTerminate(int) {
  const int saved = errno;
  gRequested = 1;
  if (gWriteFd >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(gWriteFd, &byte, 1);  // a full pipe already wakes its reader
  }
  errno = saved;
}

// A handler of its own, not the default action (which would end the
// process by the signal instead of cleanly) nor ignoring.
bool handlesSignal(const struct sigaction& action) {
  return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

}  // namespace

TerminationWatch::TerminationWatch() : previousWriteFd_(gWriteFd), previousRequested_(gRequested != 0) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    readFd_ = fds[0];
    writeFd_ = fds[1];
  }
  // A request that an outer watch already holds counts for this one too.
  gWriteFd = writeFd_;
  if (previousRequested_) onTerminate(SIGTERM);
  struct sigaction action {};
  action.sa_handler = onTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, &previousAction_);
}

TerminationWatch::~TerminationWatch() {
  sigaction(SIGTERM, &previousAction_, nullptr);
  const bool came = gRequested != 0;
  gWriteFd = previousWriteFd_;
  gRequested = previousRequested_ ? 1 : 0;
  if (readFd_ >= 0) close(readFd_);
  if (writeFd_ >= 0) close(writeFd_);
  // An outer watch or SDL's handler hears of it; with the default action
  // the request is met by this loop having ended.
  if (came && handlesSignal(previousAction_)) raise(SIGTERM);
}

bool TerminationWatch::requested() const { return gRequested != 0; }

}  // namespace wavenel
