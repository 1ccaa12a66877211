#include "platform/file_access.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/win32/wide_text.h"

// Files are opened sharing read, write and delete, as POSIX descriptors do:
// a settings save may rename over a file another run is reading.

namespace wavenel {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE asHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

HANDLE openForReading(const std::string& path) {
  return CreateFileW(win32::widen(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A file on a disk, not a folder, a pipe, a console or a device.
bool isRegular(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
         !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

ReadOnlyFile::ReadOnlyFile(const std::string& path, bool mapped) {
  HANDLE h = openForReading(path);
  if (h == INVALID_HANDLE_VALUE) return;
  handle_ = reinterpret_cast<std::intptr_t>(h);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h, &size)) return;
  size_ = size.QuadPart;
  if (!mapped || size_ <= 0 || !isRegular(h)) return;
  // The view keeps the mapping alive; its handle is not needed after.
  HANDLE mapping = CreateFileMappingW(h, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (!mapping) return;
  void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  CloseHandle(mapping);
  if (view) mapped_ = static_cast<const char*>(view);
}

ReadOnlyFile::~ReadOnlyFile() {
  if (mapped_) UnmapViewOfFile(mapped_);
  if (handle_ >= 0) CloseHandle(asHandle(handle_));
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, nullptr)) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  std::swap(handle_, other.handle_);
  std::swap(size_, other.size_);
  std::swap(mapped_, other.mapped_);
  return *this;
}

std::size_t ReadOnlyFile::readAt(std::int64_t offset, void* buffer, std::size_t count) const {
  if (handle_ < 0 || offset < 0) return 0;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    // The offset rides in the OVERLAPPED record: no shared file position.
    const std::uint64_t at = static_cast<std::uint64_t>(offset) + done;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at & 0xffffffffu);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
    DWORD n = 0;
    if (!ReadFile(asHandle(handle_), out + done, chunk, &n, &where) || n == 0) break;
    done += n;
  }
  return done;
}

FilePointer openRegularFile(const std::string& path) {
  HANDLE h = openForReading(path);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  if (!isRegular(h)) {
    CloseHandle(h);
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    return nullptr;
  }
  std::FILE* f = _fdopen(fd, "rb");
  if (!f) _close(fd);
  return FilePointer(f);
}

std::int64_t fileCreationTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(win32::widen(path).c_str(), GetFileExInfoStandard, &data)) return 0;
  // 100 ns ticks since 1601, as nanoseconds since 1970 like the Linux build.
  constexpr std::int64_t kTicksTo1970 = 116444736000000000;
  const std::int64_t ticks =
      (std::int64_t{data.ftCreationTime.dwHighDateTime} << 32) | data.ftCreationTime.dwLowDateTime;
  return (ticks - kTicksTo1970) * 100;
}

}  // namespace wavenel
