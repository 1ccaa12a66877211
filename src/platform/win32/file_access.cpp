#include "platform/file_access.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/paths.h"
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
bool isRegular(HANDLE h, BY_HANDLE_FILE_INFORMATION& info) {
  return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
         !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isRegular(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  return isRegular(h, info);
}

// 100 ns ticks since 1601, as nanoseconds since 1970 like the Linux build.
std::int64_t nanosecondsSince1970(const FILETIME& time) {
  constexpr std::int64_t kTicksTo1970 = 116444736000000000;
  const std::int64_t ticks = (std::int64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
  return (ticks - kTicksTo1970) * 100;
}

std::int64_t creationTimeOf(HANDLE h) {
  FILETIME created{};
  return GetFileTime(h, &created, nullptr, nullptr) ? nanosecondsSince1970(created) : 0;
}

}  // namespace

ReadOnlyFile::ReadOnlyFile(const std::string& path, bool mapped) {
  HANDLE h = openForReading(path);
  if (h == INVALID_HANDLE_VALUE) return;
  handle_ = reinterpret_cast<std::intptr_t>(h);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h, &size)) return;
  size_ = size.QuadPart;
  creationTime_ = creationTimeOf(h);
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

ReadOnlyFile ReadOnlyFile::openRegular(const std::string& path) {
  HANDLE h = openForReading(path);
  return regularFrom(h == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(h));
}

ReadOnlyFile ReadOnlyFile::regularFrom(std::intptr_t handle) {
  ReadOnlyFile f;
  if (handle < 0) return f;
  HANDLE h = asHandle(handle);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!isRegular(h, info)) {
    CloseHandle(h);
    return f;
  }
  f.handle_ = reinterpret_cast<std::intptr_t>(h);
  f.size_ = (std::int64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  f.creationTime_ = nanosecondsSince1970(info.ftCreationTime);
  return f;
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

// Windows opens files by their whole path: the folder keeps only its path.
Folder::Folder(const std::string& path) : path_(path) {}

ReadOnlyFile Folder::openRegular(const std::string& name) const { return ReadOnlyFile::openRegular(path_ + "/" + name); }

std::vector<std::string> Folder::regularFileNames(const std::function<bool(const std::string&)>& wanted) const {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(pathFromUtf8(path_), ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = utf8FromPath(it->path().filename());
    std::error_code typeError;
    if (wanted(name) && it->is_regular_file(typeError)) names.push_back(std::move(name));
  }
  return names;
}

std::int64_t fileCreationTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(win32::widen(path).c_str(), GetFileExInfoStandard, &data)) return 0;
  return nanosecondsSince1970(data.ftCreationTime);
}

}  // namespace wavenel
