#include "platform/termination_request.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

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

struct TerminationWatch::State {
  struct sigaction previousAction {};
  int readFd = -1, writeFd = -1;
  int previousWriteFd = gWriteFd;
  bool previousRequested = gRequested != 0;
};

TerminationWatch::TerminationWatch() : state_(std::make_unique<State>()) {
  State& s = *state_;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    s.readFd = fds[0];
    s.writeFd = fds[1];
  }
  // A request that an outer watch already holds counts for this one too.
  gWriteFd = s.writeFd;
  if (s.previousRequested) onTerminate(SIGTERM);
  struct sigaction action {};
  action.sa_handler = onTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, &s.previousAction);
}

TerminationWatch::~TerminationWatch() {
  State& s = *state_;
  sigaction(SIGTERM, &s.previousAction, nullptr);
  const bool came = gRequested != 0;
  gWriteFd = s.previousWriteFd;
  gRequested = s.previousRequested ? 1 : 0;
  if (s.readFd >= 0) close(s.readFd);
  if (s.writeFd >= 0) close(s.writeFd);
  // An outer watch or SDL's handler hears of it; with the default action
  // the request is met by this loop having ended.
  if (came && handlesSignal(s.previousAction)) raise(SIGTERM);
}

int TerminationWatch::readFd() const { return state_->readFd; }

bool TerminationWatch::requested() const { return gRequested != 0; }

}  // namespace wavenel
