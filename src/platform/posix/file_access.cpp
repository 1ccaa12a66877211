#include "platform/file_access.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wavenel {
namespace {

constexpr unsigned kStatxWanted = STATX_TYPE | STATX_SIZE | STATX_BTIME | STATX_MTIME;

std::int64_t creationTimeOf(const struct statx& sx) {
  const statx_timestamp& t = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// One call gives the type, the size and the times of an open file.
bool statOpenFile(int fd, struct statx& sx) {
  return statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, kStatxWanted, &sx) == 0;
}

}  // namespace

ReadOnlyFile::ReadOnlyFile(const std::string& path, bool mapped)
    : handle_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
  struct statx sx {};
  if (handle_ < 0 || !statOpenFile(static_cast<int>(handle_), sx)) return;
  size_ = static_cast<std::int64_t>(sx.stx_size);
  creationTime_ = creationTimeOf(sx);
  if (!mapped || size_ <= 0 || !S_ISREG(sx.stx_mode)) return;
  void* map = ::mmap(nullptr, static_cast<std::size_t>(size_), PROT_READ, MAP_PRIVATE, static_cast<int>(handle_), 0);
  if (map != MAP_FAILED) mapped_ = static_cast<const char*>(map);
}

// Without O_NONBLOCK opening a FIFO would wait for a writer; on a regular
// file the flag changes nothing, so it stays set.
constexpr int kRegularOpenFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;

ReadOnlyFile ReadOnlyFile::openRegular(const std::string& path) {
  return regularFrom(::open(path.c_str(), kRegularOpenFlags));
}

ReadOnlyFile ReadOnlyFile::regularFrom(std::intptr_t handle) {
  ReadOnlyFile f;
  const int fd = static_cast<int>(handle);
  if (fd < 0) return f;
  struct statx sx {};
  if (!statOpenFile(fd, sx) || !S_ISREG(sx.stx_mode)) {
    ::close(fd);
    return f;
  }
  f.handle_ = fd;
  f.size_ = static_cast<std::int64_t>(sx.stx_size);
  f.creationTime_ = creationTimeOf(sx);
  return f;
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

Folder::Folder(const std::string& path) : path_(path) {
  if (DIR* dir = ::opendir(path.c_str())) handle_ = {dir, [](void* d) { ::closedir(static_cast<DIR*>(d)); }};
}

std::vector<std::string> Folder::regularFileNames(const std::function<bool(const std::string&)>& wanted) const {
  std::vector<std::string> names;
  DIR* dir = static_cast<DIR*>(handle_.get());
  if (!dir) return names;
  ::rewinddir(dir);
  // The entry's type comes with the listing; only a link, or a file system
  // that does not say, costs a stat.
  while (const dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || !wanted(name)) continue;
    bool regular = e->d_type == DT_REG;
    if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      struct stat st {};
      regular = ::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
    }
    if (regular) names.push_back(std::move(name));
  }
  return names;
}

ReadOnlyFile Folder::openRegular(const std::string& name) const {
  DIR* dir = static_cast<DIR*>(handle_.get());
  if (!dir) return ReadOnlyFile::openRegular(path_ + "/" + name);
  return ReadOnlyFile::regularFrom(::openat(::dirfd(dir), name.c_str(), kRegularOpenFlags));
}

std::int64_t fileCreationTime(const std::string& path) {
  struct statx sx {};
  if (statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BTIME | STATX_MTIME, &sx) != 0) return 0;
  return creationTimeOf(sx);
}

}  // namespace wavenel
