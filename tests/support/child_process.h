#pragma once
// A program the test starts as a child process: the program under test,
// an X server, a window manager, xdotool. One still running when the
// object goes is asked to end, then killed.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/wait_until.h"

namespace wavenel::test {

// Changes to an environment: a value, or none to remove the name.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct ChildSetup {
  // Applied to this process's environment.
  EnvChanges changes;
  // The child's whole environment instead (name=value), when given.
  std::optional<std::vector<std::string>> environment;
  // Standard output and error appended to this file; this process's own when
  // empty.
  std::filesystem::path output;
  // Standard error alone written to this file, when given.
  std::filesystem::path errors;
  // File descriptors of this process handed over as (ours, the child's number).
  std::vector<std::pair<int, int>> passed;
};

class ChildProcess {
 public:
  // args[0] is found on PATH unless it holds a slash. Standard input is
  // /dev/null.
  explicit ChildProcess(const std::vector<std::string> &args, const ChildSetup &setup = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess &) = delete;
  ChildProcess &operator=(const ChildProcess &) = delete;

  bool started() const { return pid_ > 0 || exitCode_ >= 0; }
  pid_t pid() const { return pid_; }
  bool running();
  // Sends a signal to a child that still runs.
  void signal(int number) const;
  // Whether the running child has a handler of its own for the signal
  // (from /proc): until then a SIGTERM kills it instead of ending it.
  bool catches(int number) const;
  // The exit code (128 + the signal's number when one ended it), or -1
  // when the child still runs after limit.
  int wait(std::chrono::milliseconds limit = kPatience);

 private:
  pid_t pid_ = -1;
  int exitCode_ = -1;
};

// name=value for every variable of this process.
std::vector<std::string> inheritedEnvironment();

}  // namespace wavenel::test
