#include "platform/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <utility>

namespace wavenel {
namespace fs = std::filesystem;
namespace {

constexpr const char* kTemporaryInfix = ".tmp.";
constexpr int kMostLinks = 40;  // as the kernel's own limit

// Keeps errno through clean-up calls, so a failure's reason survives them.
class KeepErrno {
 public:
  KeepErrno() : saved_(errno) {}
  ~KeepErrno() { errno = saved_; }
  KeepErrno(const KeepErrno&) = delete;
  KeepErrno& operator=(const KeepErrno&) = delete;

 private:
  int saved_;
};

// A file that is read-only for everyone stays as it is, also for root
// (whom access() lets write anything); otherwise the caller's own rights
// decide, by the effective ids.
bool writable(const fs::path& file, const struct stat& st) {
  if ((st.st_mode & 0222) == 0) {
    errno = EACCES;
    return false;
  }
  return ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0;
}

// Nothing or a regular file that may be written: what a replacement may
// take the place of (a link seen here is one put in meanwhile, which the
// rename replaces, as it would a file). False with errno: EISDIR for a
// folder, EEXIST for another kind of file (a device, a FIFO), EACCES for a
// read-only file.
bool replaceable(const fs::path& target, struct stat& st) {
  if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISLNK(st.st_mode)) return true;
  if (S_ISDIR(st.st_mode)) errno = EISDIR;
  else if (!S_ISREG(st.st_mode)) errno = EEXIST;
  else return writable(target, st);
  return false;
}

// Read, not set and put back: setting it would briefly change it for the
// process's other threads.
mode_t currentUmask() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "Umask:") {
      std::string octal;
      status >> octal;
      return static_cast<mode_t>(std::strtoul(octal.c_str(), nullptr, 8));
    }
    status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return 022;
}

}  // namespace

fs::path FileReplacement::finalTarget(const fs::path& target) {
  fs::path at = target;
  for (int hops = 0; hops < kMostLinks; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(at, ec))) return at;
    const fs::path next = fs::read_symlink(at, ec);
    if (ec) return at;
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  errno = ELOOP;
  return {};
}

FileReplacement::FileReplacement(fs::path target, FileReaders readers, LinkHandling links)
    : target_(links == LinkHandling::WriteThrough ? finalTarget(target) : std::move(target)) {
  struct stat existing {};
  if (target_.empty() || !replaceable(target_, existing)) return;
  const bool replacing = existing.st_mode != 0;
  std::string pattern = target_.string() + kTemporaryInfix + "XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return;
  handle_ = fd;
  temporary_ = pattern;
  // A file replaced keeps the rights it had; a new one gets the readers asked for.
  const mode_t mode = readers == FileReaders::Owner ? 0600 : 0666;
  const KeepErrno keep;
  ::fchmod(fd, replacing && S_ISREG(existing.st_mode) ? (existing.st_mode & 07777) : (mode & ~currentUmask()));
}

FileReplacement::~FileReplacement() {
  const KeepErrno keep;
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool FileReplacement::write(std::string_view bytes) {
  while (!failed_ && handle_ >= 0 && !bytes.empty()) {
    const ssize_t n = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    if (n <= 0) failed_ = true;
    else bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return !failed_ && handle_ >= 0;
}

bool FileReplacement::commit() {
  if (handle_ < 0 || failed_) return false;
  const int fd = static_cast<int>(std::exchange(handle_, -1));
  bool ok = ::fsync(fd) == 0;
  if (!ok) {
    const KeepErrno keep;
    ::close(fd);
  } else {
    ok = ::close(fd) == 0;
  }
  // Checked again: something may have been put at the path meanwhile.
  struct stat now {};
  if (!ok || !replaceable(target_, now) || std::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
  temporary_.clear();
  // The rename itself reaches the disk with the folder.
  const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool FileReplacement::isTemporaryOf(const fs::path& target, const std::string& name) {
  const std::string prefix = target.filename().string() + kTemporaryInfix;
  return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace wavenel
