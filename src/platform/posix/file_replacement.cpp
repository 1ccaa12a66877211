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

FileReplacement::FileReplacement(fs::path target, FileReaders readers) : target_(std::move(target)) {
  if (!replaceable(target_)) return;
  std::string pattern = target_.string() + kTemporaryInfix + "XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return;
  handle_ = fd;
  temporary_ = pattern;
  const mode_t mode = readers == FileReaders::Owner ? 0600 : 0666;
  ::fchmod(fd, mode & ~currentUmask());
}

FileReplacement::~FileReplacement() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool FileReplacement::write(std::string_view bytes) {
  while (!failed_ && handle_ >= 0 && !bytes.empty()) {
    const ssize_t n = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) failed_ = true;
    else bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return !failed_ && handle_ >= 0;
}

bool FileReplacement::commit() {
  if (handle_ < 0 || failed_) return false;
  const int fd = static_cast<int>(std::exchange(handle_, -1));
  bool ok = ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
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
