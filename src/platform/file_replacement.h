#pragma once
// Writing a file by replacing it: the bytes go to a new temporary file of
// their own in the same folder ("<name>.tmp.XXXXXX"), which is renamed
// over the path only once everything is written and on the disk. On any
// failure only that temporary file is removed: whatever was at the path
// (a file, a link, another process's result) stays as it was. A path that
// holds something other than a regular file or a link (a device, a FIFO,
// a folder) is never replaced.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace wavenel {

// Who may read the file written: its owner only (settings), or everyone the
// user's defaults allow (pictures).
enum class FileReaders { Owner, Everyone };

class FileReplacement {
 public:
  // Creates the temporary file; check isOpen().
  explicit FileReplacement(std::filesystem::path target, FileReaders readers = FileReaders::Owner);
  ~FileReplacement();  // removes the temporary file unless committed
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  bool isOpen() const { return handle_ >= 0; }
  // Appends bytes; false (and every later write and commit false) on failure.
  bool write(std::string_view bytes);
  // Flushes, closes and renames over the target, then flushes the folder.
  bool commit();

  // Whether a name in the target's folder is one of its temporary files.
  static bool isTemporaryOf(const std::filesystem::path& target, const std::string& name);

 private:
  std::filesystem::path target_, temporary_;
  std::intptr_t handle_ = -1;  // the temporary file
  bool failed_ = false;
};

}  // namespace wavenel
