#include "platform/file_access.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wavenel {

ReadOnlyFile::ReadOnlyFile(const std::string& path, bool mapped)
    : handle_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
  struct stat st {};
  if (handle_ < 0 || ::fstat(static_cast<int>(handle_), &st) != 0) return;
  size_ = st.st_size;
  if (!mapped || size_ <= 0 || !S_ISREG(st.st_mode)) return;
  void* map = ::mmap(nullptr, static_cast<std::size_t>(size_), PROT_READ, MAP_PRIVATE, static_cast<int>(handle_), 0);
  if (map != MAP_FAILED) mapped_ = static_cast<const char*>(map);
}

ReadOnlyFile::~ReadOnlyFile() {
  if (mapped_) ::munmap(const_cast<char*>(mapped_), static_cast<std::size_t>(size_));
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

std::size_t ReadOnlyFile::readOnce(std::int64_t offset, char* out, std::size_t count) const {
  const ssize_t n = ::pread(static_cast<int>(handle_), out, count, offset);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

FilePointer openRegularFile(const std::string& path) {
  // Without O_NONBLOCK opening a FIFO would wait for a writer; on a regular
  // file the flag changes nothing, so it stays set.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) ::close(fd);
  return FilePointer(f);
}

std::int64_t fileCreationTime(const std::string& path) {
  struct statx sx {};
  if (statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BTIME | STATX_MTIME, &sx) != 0) return 0;
  const statx_timestamp& t = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

}  // namespace wavenel
