#include "platform/instance_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// An advisory lock on a file in the runtime folder, and a UNIX socket
// beside it on which the holder listens.

#include <thread>

namespace wavenel {
namespace fs = std::filesystem;
namespace {

constexpr char kShow[] = "show";

bool socketAddress(const fs::path& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const std::string p = path.string();
  if (p.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, p.c_str(), p.size() + 1);
  return true;
}

}  // namespace

struct InstanceLock::State {
  fs::path lockPath, socketPath;
  int fd = -1;
  bool heldElsewhere = false;
  std::string problem;
  int listener = -1;
  int wake[2] = {-1, -1};
  std::thread thread;

  void stopListening();
};

bool InstanceLock::held() const { return state_->fd >= 0; }
bool InstanceLock::heldElsewhere() const { return state_->heldElsewhere; }
const std::string& InstanceLock::problem() const { return state_->problem; }

InstanceLock::InstanceLock(const std::string& title, const fs::path& folder) : state_(std::make_unique<State>()) {
  State& s = *state_;
  std::error_code ec;
  fs::create_directories(folder.parent_path(), ec);
  ::mkdir(folder.c_str(), 0700);
  const std::string name = fileName(title);
  s.lockPath = folder / (name + ".lock");
  s.socketPath = folder / (name + ".socket");
  // The folder may be a shared one's (the fallback under /tmp): only a
  // folder of the user's own that nobody else can write to is trusted
  // with the lock and the socket, and neither is followed as a link.
  struct stat info{};
  if (::lstat(folder.c_str(), &info) != 0) {
    s.problem = folder.string() + ": " + std::strerror(errno);
    return;
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH))) {
    s.problem = folder.string() + ": not a private folder of this user";
    return;
  }
  s.fd = ::open(s.lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (s.fd < 0) {
    s.problem = s.lockPath.string() + ": " + std::strerror(errno);
    return;
  }
  if (::flock(s.fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) s.heldElsewhere = true;
    else s.problem = s.lockPath.string() + ": " + std::strerror(errno);
    ::close(s.fd);
    s.fd = -1;
  }
}

InstanceLock::~InstanceLock() { release(); }

void InstanceLock::release() {
  state_->stopListening();
  if (state_->fd < 0) return;
  ::close(state_->fd);  // closing drops the lock
  state_->fd = -1;
}

void InstanceLock::listen(std::function<void()> onShow) {
  State& s = *state_;
  if (!held() || s.listener >= 0) return;
  sockaddr_un address;
  if (!socketAddress(s.socketPath, address)) return;
  ::unlink(s.socketPath.c_str());  // a stale socket of a run that crashed
  s.listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s.listener < 0) return;
  if (::bind(s.listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s.listener, 4) != 0 ||
      ::pipe2(s.wake, O_CLOEXEC) != 0) {
    s.stopListening();
    return;
  }
  s.thread = std::thread([&s, onShow = std::move(onShow)] {
    for (;;) {
      pollfd fds[2] = {{s.listener, POLLIN, 0}, {s.wake[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN)) return;
      int peer = ::accept4(s.listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer < 0) continue;
      // Only a peer of our own user may ask (the folder is the user's, but check anyway).
      ucred cred{};
      socklen_t len = sizeof cred;
      char request[sizeof kShow] = {};
      bool ours = ::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
      pollfd in{peer, POLLIN, 0};
      if (ours && ::poll(&in, 1, 1000) > 0 && ::read(peer, request, sizeof request - 1) > 0 &&
          std::strcmp(request, kShow) == 0)
        onShow();
      ::close(peer);
    }
  });
}

bool InstanceLock::requestShow() const {
  sockaddr_un address;
  if (!socketAddress(state_->socketPath, address)) return false;
  int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  bool sent = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              ::write(s, kShow, sizeof kShow - 1) == static_cast<ssize_t>(sizeof kShow - 1);
  ::close(s);
  return sent;
}

void InstanceLock::State::stopListening() {
  if (thread.joinable()) {
    char b = 1;
    [[maybe_unused]] ssize_t n = ::write(wake[1], &b, 1);
    thread.join();
  }
  for (int* f : {&listener, &wake[0], &wake[1]})
    if (*f >= 0) {
      ::close(*f);
      *f = -1;
    }
  if (!socketPath.empty() && fd >= 0) ::unlink(socketPath.c_str());
}

}  // namespace wavenel
