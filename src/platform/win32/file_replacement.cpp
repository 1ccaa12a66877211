#include "platform/file_replacement.h"

#include <windows.h>

#include <algorithm>
#include <random>
#include <utility>

#include "platform/win32/wide_text.h"

// Who may read the file is left to the folder: a new file takes the
// permissions its folder passes on, which in the user's profile are the
// user's own, and pictures written elsewhere get that folder's.

namespace wavenel {
namespace fs = std::filesystem;
namespace {

constexpr const char* kTemporaryInfix = ".tmp.";
constexpr int kSuffixLength = 6;

HANDLE asHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// Nothing, a file on a disk or a link: what a replacement may take the
// place of. A folder or a device name ("NUL", "COM1") is not.
bool replaceable(const fs::path& target) {
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND;
  }
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  HANDLE h = CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool disk = GetFileType(h) == FILE_TYPE_DISK;
  CloseHandle(h);
  return disk;
}

std::string randomSuffix(std::mt19937_64& generator) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string out;
  for (int i = 0; i < kSuffixLength; ++i) out += kLetters[pick(generator)];
  return out;
}

}  // namespace

FileReplacement::FileReplacement(fs::path target, FileReaders, LinkHandling) : target_(std::move(target)) {
  if (!replaceable(target_)) return;
  std::mt19937_64 generator(std::random_device{}() ^ GetCurrentProcessId() ^ GetTickCount64());
  // A new name each time another file already has it, as mkstemp does.
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = target_;
    candidate += kTemporaryInfix + randomSuffix(generator);
    HANDLE h = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      handle_ = reinterpret_cast<std::intptr_t>(h);
      temporary_ = std::move(candidate);
      return;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  win32::setErrnoFromLastError();
}

FileReplacement::~FileReplacement() {
  if (handle_ >= 0) CloseHandle(asHandle(handle_));
  if (!temporary_.empty()) DeleteFileW(temporary_.c_str());
}

bool FileReplacement::write(std::string_view bytes) {
  while (!failed_ && handle_ >= 0 && !bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD n = 0;
    if (!WriteFile(asHandle(handle_), bytes.data(), chunk, &n, nullptr) || n == 0) {
      win32::setErrnoFromLastError();
      failed_ = true;
    } else {
      bytes.remove_prefix(n);
    }
  }
  return !failed_ && handle_ >= 0;
}

bool FileReplacement::commit() {
  if (handle_ < 0 || failed_) return false;
  HANDLE h = asHandle(std::exchange(handle_, -1));
  bool ok = FlushFileBuffers(h) != 0;
  ok = CloseHandle(h) != 0 && ok;
  // Checked again: something may have been put at the path meanwhile.
  // The rename itself is on the disk when MoveFileExW returns.
  if (!ok || !replaceable(target_) ||
      !MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    win32::setErrnoFromLastError();
    return false;
  }
  temporary_.clear();
  return true;
}

fs::path FileReplacement::finalTarget(const fs::path& target) { return target; }

bool FileReplacement::isTemporaryOf(const fs::path& target, const std::string& name) {
  const std::string prefix = target.filename().string() + kTemporaryInfix;
  return name.size() == prefix.size() + kSuffixLength && name.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace wavenel
