#pragma once
// Reading files the way the archive, the picture decoders and the photo
// folder need it: by offset, mapped, only when regular, and their times.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wavenel {

// A file opened for reading at absolute offsets, optionally mapped whole.
// (A mapping faults if the file is cut short while mapped: map only for
// short walks.)
class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  // Opens path for reading; with mapped, a regular file is also mapped.
  explicit ReadOnlyFile(const std::string& path, bool mapped = false);
  // Opens path only when it is a regular file; anything else stays closed.
  // A FIFO or a device is turned away without being waited on.
  static ReadOnlyFile openRegular(const std::string& path);
  ~ReadOnlyFile();
  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  bool isOpen() const { return handle_ >= 0; }
  // The size when it was opened.
  std::int64_t size() const { return size_; }
  // As fileCreationTime gives it, taken when the file was opened.
  std::int64_t creationTime() const { return creationTime_; }
  // The whole file when mapped, else null.
  const char* mapped() const { return mapped_; }
  // Reads up to count bytes at offset; fewer at the end or on an error.
  std::size_t readAt(std::int64_t offset, void* buffer, std::size_t count) const;

 private:
  friend class Folder;
  // Takes an open descriptor or handle; closes it unless it is a regular file.
  static ReadOnlyFile regularFrom(std::intptr_t handle);

  // One read of the system's at offset: the bytes it gave, 0 at the end or
  // on an error.
  std::size_t readOnce(std::int64_t offset, char* out, std::size_t count) const;

  std::intptr_t handle_ = -1;
  std::int64_t size_ = 0;
  std::int64_t creationTime_ = 0;
  const char* mapped_ = nullptr;
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePointer = std::unique_ptr<std::FILE, FileCloser>;

// A regular file opened for binary reading; null for anything else. A FIFO
// or a device is turned away without being waited on.
FilePointer openRegularFile(const std::string& path);

// A folder kept open while its files are listed and opened: each file is
// opened by its name in it, without walking the folder's path again.
class Folder {
 public:
  explicit Folder(const std::string& path);
  Folder(Folder&&) noexcept = default;
  Folder& operator=(Folder&&) noexcept = default;

  // The names of its regular files that wanted accepts (a symbolic link
  // counts as what it points to), in the order the system lists them;
  // empty when the folder cannot be read.
  std::vector<std::string> regularFileNames(const std::function<bool(const std::string&)>& wanted) const;
  // ReadOnlyFile::openRegular for the file of that name in the folder.
  ReadOnlyFile openRegular(const std::string& name) const;

 private:
  std::string path_;
  std::unique_ptr<void, void (*)(void*)> handle_{nullptr, nullptr};  // the system's, where it has one
};

// The file's birth time where the file system records one, else its
// modification time, in nanoseconds; 0 when the file cannot be examined.
std::int64_t fileCreationTime(const std::string& path);

}  // namespace wavenel
