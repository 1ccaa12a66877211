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

std::string InstanceLock::fileName(const std::string& title) {
  std::string name;
  for (char c : title) {
    auto u = static_cast<unsigned char>(c);
    name += (u < 0x20 || c == '/' || c == '\\') ? '_' : c;
  }
  while (!name.empty() && name.front() == '.') name.erase(name.begin());
  return name.empty() ? "Wavenel" : name;
}

InstanceLock::InstanceLock(const std::string& title, const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder.parent_path(), ec);
  ::mkdir(folder.c_str(), 0700);
  const std::string name = fileName(title);
  lockPath_ = folder / (name + ".lock");
  socketPath_ = folder / (name + ".socket");
  // The folder may be a shared one's (the fallback under /tmp): only a
  // folder of the user's own that nobody else can write to is trusted
  // with the lock and the socket, and neither is followed as a link.
  struct stat info{};
  if (::lstat(folder.c_str(), &info) != 0) {
    problem_ = folder.string() + ": " + std::strerror(errno);
    return;
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH))) {
    problem_ = folder.string() + ": not a private folder of this user";
    return;
  }
  fd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) {
    problem_ = lockPath_.string() + ": " + std::strerror(errno);
    return;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) heldElsewhere_ = true;
    else problem_ = lockPath_.string() + ": " + std::strerror(errno);
    ::close(fd_);
    fd_ = -1;
  }
}

InstanceLock::~InstanceLock() { release(); }

void InstanceLock::release() {
  stopListening();
  if (fd_ < 0) return;
  ::close(fd_);  // closing drops the lock
  fd_ = -1;
}

void InstanceLock::listen(std::function<void()> onShow) {
  if (!held() || listener_ >= 0) return;
  sockaddr_un address;
  if (!socketAddress(socketPath_, address)) return;
  ::unlink(socketPath_.c_str());  // a stale socket of a run that crashed
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 4) != 0 ||
      ::pipe2(wake_, O_CLOEXEC) != 0) {
    stopListening();
    return;
  }
  thread_ = std::thread([this, onShow = std::move(onShow)] {
    for (;;) {
      pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN)) return;
      int peer = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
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
  if (!socketAddress(socketPath_, address)) return false;
  int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  bool sent = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              ::write(s, kShow, sizeof kShow - 1) == static_cast<ssize_t>(sizeof kShow - 1);
  ::close(s);
  return sent;
}

void InstanceLock::stopListening() {
  if (thread_.joinable()) {
    char b = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_[1], &b, 1);
    thread_.join();
  }
  for (int* fd : {&listener_, &wake_[0], &wake_[1]})
    if (*fd >= 0) {
      ::close(*fd);
      *fd = -1;
    }
  if (!socketPath_.empty() && held()) ::unlink(socketPath_.c_str());
}

}  // namespace wavenel
