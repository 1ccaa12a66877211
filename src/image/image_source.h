#pragma once
// Where a picture's bytes come from: a stored archive file, a program
// resource, or a loose file, looked up in that order.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_access.h"
#include "platform/resource_module.h"

namespace wavenel {

// A loose file read from its start through a buffer, as stdio would, but
// without the calls stdio adds for each file it opens.
class FileReader {
 public:
  static constexpr std::size_t kBuffer = 4096;
  // The first read of a file: enough for the headers a probe reads, so a
  // scan of many files copies no more than it looks at.
  static constexpr std::size_t kFirstRead = 1024;

  explicit FileReader(ReadOnlyFile file) : file_(std::move(file)) {}

  const ReadOnlyFile& file() const { return file_; }
  // The next count bytes; fewer only at the end of the file or on an error.
  std::size_t read(void* out, std::size_t count);
  // Up to count of the file's first bytes (at most kFirstRead), left to be
  // read, so that a look at the format costs no read of its own; empty
  // once reading has gone past them.
  std::span<const unsigned char> head(std::size_t count);

 private:
  ReadOnlyFile file_;
  std::int64_t next_ = 0;  // the file offset after the buffer's bytes
  std::size_t begin_ = 0, end_ = 0;  // the buffer's unread bytes
  std::vector<unsigned char> buffer_;  // grows to kBuffer after the first read
};

struct ImageSource {
  std::vector<unsigned char> archiveBytes;   // a stored archive file's copy
  std::span<const unsigned char> resource;   // a program resource, not owned
  std::unique_ptr<FileReader> file;  // a loose file

  bool isFile() const { return file != nullptr; }
  // The memory block (archive copy or resource); empty for a file.
  std::span<const unsigned char> bytes() const {
    return archiveBytes.empty() ? resource : std::span<const unsigned char>(archiveBytes);
  }
};

// Archive entry (when it has bytes), else RCDATA resource (when not
// empty), else a regular file opened for reading; none otherwise.
std::optional<ImageSource> openImageSource(const ResourceModule& module, const std::string& name);
// The same with the loose file opened by openLoose (the photo folder opens
// its files by their names in the folder, held open).
std::optional<ImageSource> openImageSource(const ResourceModule& module, const std::string& name,
                                           const std::function<ReadOnlyFile()>& openLoose);

// Whether the text from the name's last "." on equals one of extensions
// (each given with its dot), regardless of ASCII case.
bool hasExtension(std::string_view name, std::initializer_list<std::string_view> extensions);

// Bytes per row rounded up to a multiple of 4.
constexpr std::size_t alignRow(std::size_t bytes) { return (bytes + 3) & ~std::size_t{3}; }

// Whether a width x height picture is within the decoders' limits.
bool withinImageLimits(std::uint64_t width, std::uint64_t height);
// Whether a picture is one the decoders take at all (scaled or not).
bool withinHardLimits(std::uint64_t width, std::uint64_t height);
// Whether a scaled-down picture of this size is small enough.
bool withinScaledLimits(std::uint64_t width, std::uint64_t height);
// The smallest whole factor (1 within the limits) that brings a picture
// within the scaled limits when rows and columns are reduced by it.
std::uint32_t reductionFactor(std::uint64_t width, std::uint64_t height);

}  // namespace wavenel
