#include "platform/file_access.h"

#include <utility>

namespace wavenel {

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      size_(std::exchange(other.size_, 0)),
      creationTime_(std::exchange(other.creationTime_, 0)),
      mapped_(std::exchange(other.mapped_, nullptr)) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  std::swap(handle_, other.handle_);
  std::swap(size_, other.size_);
  std::swap(creationTime_, other.creationTime_);
  std::swap(mapped_, other.mapped_);
  return *this;
}

std::size_t ReadOnlyFile::readAt(std::int64_t offset, void* buffer, std::size_t count) const {
  if (handle_ < 0 || offset < 0) return 0;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const std::size_t n = readOnce(offset + static_cast<std::int64_t>(done), out + done, count - done);
    if (n == 0) break;
    done += n;
  }
  return done;
}

}  // namespace wavenel
