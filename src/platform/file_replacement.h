#pragma once
// Writing a file by replacing it: the bytes go to a new temporary file of
// their own in the same folder ("<name>.tmp.XXXXXX"), which is renamed
// over the path only once everything is written and on the disk. On any
// failure only that temporary file is removed: whatever was at the path
// (a file, a link, another process's result) stays as it was. A path that
// holds something other than a regular file or a link (a device, a FIFO,
// a folder) is never replaced.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace wavenel {

class FileReplacement {
 public:
  // Creates the temporary file with mode (less the umask); check isOpen().
  explicit FileReplacement(std::filesystem::path target, mode_t mode = 0600);
  ~FileReplacement();  // removes the temporary file unless committed
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // Appends bytes; false (and every later write and commit false) on failure.
  bool write(std::string_view bytes);
  // Flushes, closes and renames over the target, then flushes the folder.
  bool commit();

  // Whether a name in the target's folder is one of its temporary files.
  static bool isTemporaryOf(const std::filesystem::path& target, const std::string& name);

 private:
  std::filesystem::path target_, temporary_;
  int fd_ = -1;
  bool failed_ = false;
};

}  // namespace wavenel
