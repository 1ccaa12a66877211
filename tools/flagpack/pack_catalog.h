#pragma once
// Turns the flag sources and their finished images into the chunks of the
// delivered archive, in the order the reader's merging rules expect: HEAD,
// FLAGDATA, WORDLIST, FFOLDER, then FILEDATA.

#include <cstdint>
#include <string>
#include <vector>

#include "flagpack/archive_writer.h"
#include "flagpack/pack_sources.h"

namespace wavenel::pack {

struct StoredFile {
  std::string name;  // at most 45 characters, unique regardless of case
  Bytes png;
};

struct BuiltFlag {
  const FlagSource* source = nullptr;
  std::string ratio;              // "1:2": height to width of the artwork
  std::vector<StoredFile> files;  // STEM.png, STEM64.png, STEM16.png
};

struct BuiltFolder {
  std::int32_t id = 0;
  std::string name;  // "All"
  std::string icon;  // picture name: icons ICON.png (64 pixels) and ICON16.png
};

// The folders in their delivered order, All first and My Photos second.
std::vector<BuiltFolder> deliveredFolders();

// Word id of a record's field: 30000 + 100 × id + (label − 1000).
std::int32_t fieldWord(std::int32_t id, std::int32_t label);

// The whole archive. Throws std::runtime_error when a file name is too
// long or used twice, or a record has too many fields.
Bytes buildArchive(const std::vector<BuiltFlag>& flags, const std::vector<BuiltFolder>& folders,
                   const std::vector<StoredFile>& folderIcons);

}  // namespace wavenel::pack
