#include "library/flag_archive.h"

#include <cstring>

#include "library/flag_catalog.h"
#include "library/text_pool.h"
#include "platform/resource_module.h"

namespace wavenel {
namespace {

constexpr char kSignature[8] = {'F', 'L', 'A', 'G', 'F', 'I', 'L', 'E'};
constexpr std::size_t kPayloadLimit = 100000;
constexpr std::int64_t kChunkHeaderSize = 16;
constexpr std::int64_t kFileHeaderSize = 64;  // name (60) and size (4) of a FILEDATA payload

bool seek(std::FILE* f, std::int64_t offset) { return std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0; }

bool readInt32(std::FILE* f, std::int32_t& value) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  value = static_cast<std::int32_t>(std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                                    std::uint32_t{b[3]} << 24);
  return true;
}

bool readSignature(std::FILE* f) {
  char b[8];
  return std::fread(b, 1, 8, f) == 8 && std::memcmp(b, kSignature, 8) == 0;
}

// The FILEDATA header: a 60-byte name and the file's size.
void enterFile(FlagArchive& archive, const ArchiveChunk& chunk) {
  if (chunk.length < kFileHeaderSize) return;
  char name[61] = {};
  std::int32_t size = 0;
  if (std::fread(name, 1, 60, archive.file.get()) != 60 || !readInt32(archive.file.get(), size)) return;
  std::int64_t offset = archive.current + kChunkHeaderSize + kFileHeaderSize;
  // A size that claims more than its chunk holds would read other chunks' bytes.
  if (size < 0 || size > chunk.length - kFileHeaderSize) return;
  archiveFiles().add(ArchiveFileEntry{name, size, offset, archive.path});
}

// Reads a record payload into a pool block; returns the bytes read.
std::size_t readRecord(FlagArchive& archive, const ArchiveChunk& chunk, char*& block) {
  std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(std::max(chunk.length, 0)), kPayloadLimit);
  block = textPool().allocate(wanted);
  return readPayload(archive, block, kPayloadLimit);
}

}  // namespace

std::optional<FlagArchive> openArchive(const std::string& path) {
  FlagArchive archive;
  archive.path = path;
  archive.file.reset(std::fopen(path.c_str(), "rb"));
  std::FILE* f = archive.file.get();
  if (!f) return std::nullopt;
  if (std::fseek(f, 0, SEEK_END) != 0) return std::nullopt;
  archive.fileSize = std::ftell(f);
  if (!seek(f, 0)) return std::nullopt;
  if (!readSignature(f)) {
    std::int32_t start = 0;
    if (archive.fileSize < 4 || !seek(f, archive.fileSize - 4) || !readInt32(f, start)) return std::nullopt;
    archive.start = static_cast<std::uint32_t>(start);
    if (!seek(f, archive.start) || !readSignature(f)) return std::nullopt;
  }
  if (!readInt32(f, archive.version) || !readInt32(f, archive.areaLength)) return std::nullopt;
  archive.current = archive.start + kChunkHeaderSize;
  archive.currentLength = -1;
  return archive;
}

bool readChunkHeader(FlagArchive& archive, ArchiveChunk& chunk) {
  std::FILE* f = archive.file.get();
  chunk = ArchiveChunk{};
  if (!seek(f, archive.current) || std::fread(chunk.tag, 1, 8, f) != 8) return false;
  chunk.tag[8] = '\0';
  if (!readInt32(f, chunk.reserved) || !readInt32(f, chunk.length)) return false;
  archive.currentLength = chunk.length;
  return true;
}

std::size_t readPayload(FlagArchive& archive, char* buffer, std::size_t limit) {
  if (archive.currentLength == -1) {
    ArchiveChunk chunk;
    if (!readChunkHeader(archive, chunk)) return 0;
  }
  if (archive.currentLength <= 0) return 0;
  if (!seek(archive.file.get(), archive.current + kChunkHeaderSize)) return 0;
  std::size_t wanted = std::min(static_cast<std::size_t>(archive.currentLength), limit);
  return std::fread(buffer, 1, wanted, archive.file.get());
}

bool nextChunk(FlagArchive& archive) {
  if (archive.currentLength == -1) {
    ArchiveChunk chunk;
    if (!readChunkHeader(archive, chunk)) archive.currentLength = 0;
  }
  // A negative length would walk backwards and loop; it ends the walk instead.
  if (archive.currentLength < 0) {
    archive.current = archive.areaEnd();
    archive.currentLength = -1;
    return false;
  }
  archive.current += kChunkHeaderSize + archive.currentLength;
  archive.currentLength = -1;
  return archive.current < archive.areaEnd();
}

void closeArchive(std::optional<FlagArchive>& archive) { archive.reset(); }

void loadArchive(const std::string& path) {
  std::optional<FlagArchive> archive = openArchive(path);
  if (!archive) return;
  if (archive->version > 0) return closeArchive(archive);
  // The walk never goes beyond the file, whatever the header claims.
  const std::int64_t end = std::min(archive->areaEnd(), archive->fileSize);
  while (archive->current < end) {
    ArchiveChunk chunk;
    if (!readChunkHeader(*archive, chunk)) break;
    if (chunk.length < 0 || archive->current + kChunkHeaderSize + chunk.length > end) break;
    char* block = nullptr;
    std::string_view tag(chunk.tag);
    if (tag == "HEAD") {
      std::size_t n = readRecord(*archive, chunk, block);
      if (!checkHead(block, n)) break;
    } else if (tag == "WORDLIST" || tag == "FFOLDER" || tag == "FLAGDATA") {
      std::size_t n = readRecord(*archive, chunk, block);
      if (tag == "WORDLIST") parseWordList(block, n);
      else if (tag == "FFOLDER") parseFolder(block, n);
      else parseFlagData(block, n);
    } else if (tag == "FILEDATA") {
      enterFile(*archive, chunk);
    }
    nextChunk(*archive);
  }
  closeArchive(archive);
}

bool ArchiveFileTable::add(ArchiveFileEntry entry) {
  if (entries_.size() >= kMaxEntries) return false;
  entries_.push_back(std::move(entry));
  return true;
}

int ArchiveFileTable::find(const std::string& name) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (equalsIgnoringCase(entries_[i].name, name)) return static_cast<int>(i);
  return -1;
}

std::optional<std::vector<unsigned char>> ArchiveFileTable::read(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return std::nullopt;
  const ArchiveFileEntry& e = entries_[static_cast<std::size_t>(index)];
  std::unique_ptr<std::FILE, FlagArchive::FileCloser> f(std::fopen(e.archivePath.c_str(), "rb"));
  if (!f || !seek(f.get(), e.offset)) return std::nullopt;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(e.size));
  if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return std::nullopt;
  return bytes;
}

ArchiveFileTable& archiveFiles() {
  static ArchiveFileTable table;
  return table;
}

int findArchiveFile(const std::string& name) { return archiveFiles().find(name); }

std::optional<std::vector<unsigned char>> readArchiveFile(int index) { return archiveFiles().read(index); }

}  // namespace wavenel
