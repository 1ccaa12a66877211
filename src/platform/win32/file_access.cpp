#include "platform/file_access.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>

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

// The offset rides in the OVERLAPPED record: no shared file position.
std::size_t ReadOnlyFile::readOnce(std::int64_t offset, char* out, std::size_t count) const {
  const auto at = static_cast<std::uint64_t>(offset);
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(at & 0xffffffffu);
  where.OffsetHigh = static_cast<DWORD>(at >> 32);
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
  DWORD n = 0;
  return ReadFile(asHandle(handle_), out, chunk, &n, &where) ? n : 0;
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
