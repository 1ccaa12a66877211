#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

extern char **environ;

namespace wavenel::test {
namespace {

std::vector<char *> pointers(const std::vector<std::string> &words) {
  std::vector<char *> out;
  for (const std::string &w : words) out.push_back(const_cast<char *>(w.c_str()));
  out.push_back(nullptr);
  return out;
}

std::vector<std::string> environmentFor(const ChildSetup &setup) {
  if (setup.environment) return *setup.environment;
  std::vector<std::string> out;
  for (const std::string &entry : inheritedEnvironment()) {
    bool changed = false;
    for (const auto &[name, value] : setup.changes) changed = changed || entry.rfind(name + "=", 0) == 0;
    if (!changed) out.push_back(entry);
  }
  for (const auto &[name, value] : setup.changes)
    if (value) out.push_back(name + "=" + *value);
  return out;
}

}  // namespace

std::vector<std::string> inheritedEnvironment() {
  std::vector<std::string> out;
  for (char **e = environ; *e; ++e) out.emplace_back(*e);
  return out;
}

ChildProcess::ChildProcess(const std::vector<std::string> &args, const ChildSetup &setup) {
  if (args.empty()) return;
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!setup.output.empty()) {
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, setup.output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
  }
  if (!setup.errors.empty())
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, setup.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  for (const auto &[from, to] : setup.passed) posix_spawn_file_actions_adddup2(&files, from, to);
  std::vector<std::string> environment = environmentFor(setup);
  std::vector<char *> argv = pointers(args), envp = pointers(environment);
  if (posix_spawnp(&pid_, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&files);
}

ChildProcess::~ChildProcess() {
  if (!running()) return;
  kill(pid_, SIGTERM);
  if (wait(std::chrono::milliseconds(3000)) == -1) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool ChildProcess::running() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  pid_ = -1;
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return false;
}

void ChildProcess::signal(int number) const {
  if (pid_ > 0) kill(pid_, number);
}

bool ChildProcess::catches(int number) const {
  if (pid_ <= 0) return false;
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (number - 1)) & 1;
  return false;
}

int ChildProcess::wait(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (running() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return running() ? -1 : exitCode_;
}

}  // namespace wavenel::test
