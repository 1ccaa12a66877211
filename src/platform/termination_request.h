#pragma once
// SIGTERM as a request to end, for the loops that are not SDL's (the
// configuration dialog's, a snapshot's). SDL turns the signal into a quit
// event only for a loop that reads SDL's queue; these loops read none.

#include <csignal>

namespace wavenel {

// While a watch lives, SIGTERM sets its flag and makes its pipe readable.
// When it ends, the handler that was there before is put back and, if a
// request came, handed the signal too (so a running saver behind the
// dialog ends as well). Watches nest: an inner one starts with the request
// its outer one already holds. Made and ended on the main thread.
class TerminationWatch {
 public:
  TerminationWatch();
  ~TerminationWatch();
  TerminationWatch(const TerminationWatch&) = delete;
  TerminationWatch& operator=(const TerminationWatch&) = delete;

  bool requested() const;
  // Readable once a request came; -1 when no pipe could be made (the flag still works).
  int readFd() const { return readFd_; }

 private:
  struct sigaction previousAction_ {};
  int readFd_ = -1, writeFd_ = -1;
  int previousWriteFd_ = -1;
  bool previousRequested_ = false;
};

}  // namespace wavenel
