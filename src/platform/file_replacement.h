#pragma once
// Writing a file by replacing it: the bytes go to a new temporary file of
// their own in the same folder ("<name>.tmp.XXXXXX"), which is renamed
// over the path only once everything is written and on the disk. On any
// failure only that temporary file is removed: whatever was at the path
// (a file, a link, another process's result) stays as it was, and errno
// holds the system's reason. Something other than a regular file or a
// link (a device, a FIFO, a folder) is never replaced, nor is a read-only
// file; a file replaced keeps its permissions.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace wavenel {

// Who may read the file written: its owner only (settings), or everyone the
// user's defaults allow (pictures).
enum class FileReaders { Owner, Everyone };

// A link at the path is replaced like a file (a picture written where the
// user said), or written through: the file it leads to is replaced in its
// own folder and the link stays (settings a dotfile manager links; on
// Windows a link is always replaced).
enum class LinkHandling { Replace, WriteThrough };

class FileReplacement {
 public:
  // Creates the temporary file; check isOpen().
  explicit FileReplacement(std::filesystem::path target, FileReaders readers = FileReaders::Owner,
                           LinkHandling links = LinkHandling::Replace);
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
  // The file a replacement of target writes: where its links lead (on
  // Linux; target itself on Windows). Empty when the links go round.
  static std::filesystem::path finalTarget(const std::filesystem::path& target);

 private:
  std::filesystem::path target_, temporary_;
  std::intptr_t handle_ = -1;  // the temporary file
  bool failed_ = false;
};

}  // namespace wavenel
