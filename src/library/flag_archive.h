#pragma once
// The flag archive: a "FLAGFILE" container of chunks, stand-alone or
// appended to the program file (start offset in the last 4 bytes of the file,
// or of what comes before a signed Windows program's certificate table).
// Record chunks fill the catalogue; FILEDATA chunks only enter the file
// table, whose files are read from disk when needed.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_access.h"

namespace wavenel {

struct ArchiveChunk {
  char tag[9] = {};           // up to 8 characters and a terminator
  std::int32_t reserved = 0;  // not interpreted
  std::int32_t length = 0;    // payload bytes
};

// A read-only file read at absolute offsets through a small window, or
// from a mapping of the whole file: the archive's walk maps it, so that it
// touches only the pages of the headers and records it reads and never
// copies the stored files it steps over. (A mapping faults if the file is
// cut short while mapped, so only the short walk at start-up maps; a file
// that cannot be mapped is read through the window.)
class WindowedFile {
 public:
  static constexpr std::size_t kWindow = 8192;

  explicit WindowedFile(const std::string& path, bool mapped = false) : file_(path, mapped) {}

  bool isOpen() const { return file_.isOpen(); }
  std::int64_t size() const { return file_.size(); }
  // Bytes read at offset (fewer at the end of the file).
  std::size_t read(std::int64_t offset, void* buffer, std::size_t count);

 private:
  ReadOnlyFile file_;
  std::int64_t windowStart_ = 0;
  std::size_t windowLength_ = 0;
  // Made on the first read through it: a mapped file never needs one.
  std::unique_ptr<std::array<char, kWindow>> window_;
};

// Reader state for one open archive.
class FlagArchive {
 public:
  std::shared_ptr<const std::string> path;  // the path it was opened with, shared by its files' entries
  std::int32_t version = 0;      // format version from the header
  std::int32_t areaLength = 0;   // chunk area bytes after the header
  std::int64_t start = 0;        // absolute offset of the archive header
  std::int64_t current = 0;      // absolute offset of the current chunk
  std::int32_t currentLength = -1;  // payload length, -1 until its header is read

  std::int64_t areaEnd() const { return start + 16 + std::int64_t{areaLength}; }

  WindowedFile file;
};

// Opens the archive in path, stand-alone or appended; none when the file
// cannot be read or carries no "FLAGFILE" header.
std::optional<FlagArchive> openArchive(const std::string& path);
// Reads the current chunk's header; leaves the file at its payload. False
// when the header is cut off (the walk then ends).
bool readChunkHeader(FlagArchive& archive, ArchiveChunk& chunk);
// Reads min(payload length, limit) bytes of the current payload; returns
// the number of bytes actually read.
std::size_t readPayload(FlagArchive& archive, char* buffer, std::size_t limit);
// Moves to the next chunk; true while it lies inside the chunk area.
bool nextChunk(FlagArchive& archive);
void closeArchive(std::optional<FlagArchive>& archive);

// Loads everything from path into the catalogue and the file table; what
// was loaded before a failure stays.
void loadArchive(const std::string& path);

struct ArchiveFileEntry {
  std::string name;         // up to 59 characters
  std::int32_t size = 0;    // bytes
  std::int64_t offset = 0;  // absolute offset of the first byte in the archive file
  std::shared_ptr<const std::string> archivePath;  // the file that holds it
};

// The stored files, in the order their chunks were met (at most 2000).
class ArchiveFileTable {
 public:
  static constexpr std::size_t kMaxEntries = 2000;

  // False (and nothing stored) when the table is full.
  bool add(ArchiveFileEntry entry);
  // Index of the first entry whose name matches without regard to ASCII case, or -1.
  int find(const std::string& name) const;
  // The entry's bytes, exactly its size; none when the file cannot be read.
  std::optional<std::vector<unsigned char>> read(int index) const;

  const std::vector<ArchiveFileEntry>& entries() const { return entries_; }
  void clear() { entries_.clear(); }

 private:
  std::vector<ArchiveFileEntry> entries_;
};

// The process's table and its two lookups.
ArchiveFileTable& archiveFiles();
int findArchiveFile(const std::string& name);
std::optional<std::vector<unsigned char>> readArchiveFile(int index);

}  // namespace wavenel
