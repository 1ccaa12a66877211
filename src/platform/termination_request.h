#pragma once
// The system's request to end (SIGTERM on Linux, a console's control
// event on Windows) for the loops that do not read the
// window system's queue (the configuration dialog's, a snapshot's): the
// window system turns it into a quit event only for a loop that reads it.

#include <memory>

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
  // Readable once a request came; -1 when no pipe could be made or the
  // system has none (Windows): the flag still works.
  int readFd() const;

 private:
  struct State;  // the handler and descriptors this watch replaced
  std::unique_ptr<State> state_;
};

}  // namespace wavenel
