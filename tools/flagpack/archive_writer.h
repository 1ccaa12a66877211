#pragma once
// Writes flag archives: the 16-byte "FLAGFILE" header, then chunks of a
// 16-byte header (tag, reserved, payload length) and their payloads, all
// little-endian. Used by the archive builder and by the tests.

#include <cstdint>
#include <string>
#include <vector>

namespace wavenel::pack {

using Bytes = std::vector<unsigned char>;

struct Pair {
  std::int32_t label;  // word id of the field label (1000-1015)
  std::int32_t text;   // word id of the field's text
};

struct Word {
  std::int16_t language = 0;  // 0-29
  std::int32_t id = 0;
  std::int16_t kind = 2;      // 0 language name, 1 field label, 2 record text
  std::string text;           // code page 1252 in language 0, UTF-8 in the others
};

struct FlagEntry {
  std::int32_t id = 0;
  std::uint8_t mode = 0;  // merge mode
  std::string image, large, medium, small;
  std::vector<Pair> pairs;
};

struct FolderEntry {
  std::int32_t id = 0;
  std::uint8_t mode = 0;
  std::string large, medium, small;
  std::vector<Pair> pairs;
  std::vector<std::int32_t> members;
};

// Payloads, as the reader's parsers expect them.
Bytes headPayload(const std::string& name);  // 58 bytes
Bytes flagPayload(const FlagEntry& flag);
Bytes folderPayload(const FolderEntry& folder);
Bytes wordListPayload(const std::vector<Word>& words);
Bytes filePayload(const std::string& name, const Bytes& data);  // 60-byte name, size, bytes

class ArchiveWriter {
 public:
  void chunk(const std::string& tag, const Bytes& payload, std::int32_t reserved = 0);
  void head(const std::string& name) { chunk("HEAD", headPayload(name)); }
  void flag(const FlagEntry& f) { chunk("FLAGDATA", flagPayload(f)); }
  void folder(const FolderEntry& f) { chunk("FFOLDER", folderPayload(f)); }
  void words(const std::vector<Word>& w) { chunk("WORDLIST", wordListPayload(w)); }
  void file(const std::string& name, const Bytes& data) { chunk("FILEDATA", filePayload(name, data)); }

  // A stand-alone archive: header and chunk area.
  Bytes archive(std::int32_t version = 0) const;
  std::size_t chunkAreaSize() const { return area_.size(); }

 private:
  Bytes area_;
};

// The program file with the archive appended and the archive's start
// offset in the last 4 bytes.
Bytes appendArchive(const Bytes& program, const Bytes& archive);

// Little-endian field writers.
void put8(Bytes& out, std::uint8_t v);
void put16(Bytes& out, std::int16_t v);
void put32(Bytes& out, std::int32_t v);
void putText(Bytes& out, const std::string& text);  // with its NUL

}  // namespace wavenel::pack
