#include "platform/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>

namespace wavenel {
namespace fs = std::filesystem;
namespace {

constexpr const char* kTemporaryInfix = ".tmp.";

// Nothing, a regular file or a link: what a replacement may take the place of.
bool replaceable(const fs::path& target) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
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

FileReplacement::FileReplacement(fs::path target, mode_t mode) : target_(std::move(target)) {
  if (!replaceable(target_)) return;
  std::string pattern = target_.string() + kTemporaryInfix + "XXXXXX";
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) return;
  temporary_ = pattern;
  ::fchmod(fd_, mode & ~currentUmask());
}

FileReplacement::~FileReplacement() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool FileReplacement::write(std::string_view bytes) {
  while (!failed_ && fd_ >= 0 && !bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) failed_ = true;
    else bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return !failed_ && fd_ >= 0;
}

bool FileReplacement::commit() {
  if (fd_ < 0 || failed_) return false;
  bool ok = ::fsync(fd_) == 0;
  ok = ::close(fd_) == 0 && ok;
  fd_ = -1;
  // Checked again: something may have been put at the path meanwhile.
  if (!ok || !replaceable(target_) || std::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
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
