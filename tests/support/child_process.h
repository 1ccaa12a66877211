#pragma once
// The program under test started as a child process, killed if the test
// leaves it running.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace wavenel::test {

class ChildProcess {
 public:
  // args[0] is the program's path; the child gets this process's environment.
  explicit ChildProcess(const std::vector<std::string>& args);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Sends a signal to a child that still runs.
  void signal(int number) const;
  // The exit code (128 + the signal for a child ended by one), or -1 when
  // it did not end within limit.
  int wait(std::chrono::milliseconds limit);

 private:
  pid_t pid_ = -1;
  bool done_ = false;
};

}  // namespace wavenel::test
