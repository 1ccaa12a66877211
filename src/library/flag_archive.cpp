#include "library/flag_archive.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "library/flag_catalog.h"
#include "library/text_pool.h"
#include "platform/resource_module.h"

namespace wavenel {
namespace {

constexpr char kSignature[8] = {'F', 'L', 'A', 'G', 'F', 'I', 'L', 'E'};
constexpr std::size_t kPayloadLimit = 100000;
constexpr std::int64_t kChunkHeaderSize = 16;
constexpr std::int64_t kFileHeaderSize = 64;  // name (60) and size (4) of a FILEDATA payload

std::int32_t int32At(const unsigned char* b) {
  return static_cast<std::int32_t>(std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                                   std::uint32_t{b[3]} << 24);
}

bool readInt32(WindowedFile& f, std::int64_t offset, std::int32_t& value) {
  unsigned char b[4];
  if (f.read(offset, b, 4) != 4) return false;
  value = int32At(b);
  return true;
}

bool signatureAt(WindowedFile& f, std::int64_t offset) {
  char b[8];
  return f.read(offset, b, 8) == 8 && std::memcmp(b, kSignature, 8) == 0;
}

// The file offset of a signed Windows program's certificate table (the
// optional header's fifth data directory), or -1 when there is none.
// Signing puts that table after everything else in the file, an appended
// archive included.
std::int64_t certificateTable(WindowedFile& f) {
  unsigned char b[4];
  std::int32_t header = 0;
  if (f.read(0, b, 2) != 2 || b[0] != 'M' || b[1] != 'Z' || !readInt32(f, 0x3C, header) || header <= 0) return -1;
  if (f.read(header, b, 4) != 4 || std::memcmp(b, "PE\0\0", 4) != 0) return -1;
  const std::int64_t optional = std::int64_t{header} + 24;
  if (f.read(optional, b, 2) != 2) return -1;
  const int magic = b[0] | b[1] << 8;
  if (magic != 0x10B && magic != 0x20B) return -1;
  const std::int64_t directories = optional + (magic == 0x10B ? 96 : 112);  // 32- or 64-bit program
  std::int32_t count = 0, offset = 0, size = 0;
  if (!readInt32(f, directories - 4, count) || count < 5 || !readInt32(f, directories + 32, offset) ||
      !readInt32(f, directories + 36, size))
    return -1;
  if (offset <= 0 || size <= 0 || std::int64_t{offset} + size > f.size()) return -1;
  return offset;
}

// Finds the archive appended before end through the start offset in its
// last 4 bytes. Before a certificate table, which starts 8-byte aligned,
// up to 7 zero bytes of padding may follow the archive.
bool findAppended(WindowedFile& f, std::int64_t end, bool padded, std::int64_t& start) {
  for (std::int64_t pad = 0; pad <= (padded ? 7 : 0); ++pad) {
    std::int32_t at = 0;
    if (end - pad < 4 || !readInt32(f, end - pad - 4, at)) return false;
    char zeros[8] = {};
    char tail[8] = {};
    if (pad && (f.read(end - pad, tail, static_cast<std::size_t>(pad)) != static_cast<std::size_t>(pad) ||
                std::memcmp(tail, zeros, static_cast<std::size_t>(pad)) != 0))
      return false;
    if (signatureAt(f, static_cast<std::uint32_t>(at))) {
      start = static_cast<std::uint32_t>(at);
      return true;
    }
  }
  return false;
}

// The FILEDATA header: a 60-byte name and the file's size.
void enterFile(FlagArchive& archive, const ArchiveChunk& chunk) {
  if (chunk.length < kFileHeaderSize) return;
  unsigned char header[kFileHeaderSize];
  const std::int64_t at = archive.current + kChunkHeaderSize;
  if (archive.file.read(at, header, sizeof header) != sizeof header) return;
  std::int32_t size = int32At(header + 60);
  std::int64_t offset = at + kFileHeaderSize;
  // A size that claims more than its chunk holds would read other chunks' bytes.
  if (size < 0 || size > chunk.length - kFileHeaderSize) return;
  const char* name = reinterpret_cast<const char*>(header);
  const void* nul = std::memchr(name, '\0', 60);
  const std::size_t length = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - name) : 60;
  archiveFiles().add(ArchiveFileEntry{std::string(name, length), size, offset, archive.path});
}

// Reads a record payload into a pool block; returns the bytes read.
std::size_t readRecord(FlagArchive& archive, const ArchiveChunk& chunk, char*& block) {
  std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(std::max(chunk.length, 0)), kPayloadLimit);
  block = textPool().allocate(wanted);
  return readPayload(archive, block, kPayloadLimit);
}

// The tag up to its first NUL equals name.
bool tagIs(const ArchiveChunk& chunk, std::string_view name) {
  return std::memcmp(chunk.tag, name.data(), name.size()) == 0 && chunk.tag[name.size()] == '\0';
}

}  // namespace

std::size_t WindowedFile::read(std::int64_t offset, void* buffer, std::size_t count) {
  if (!file_.isOpen() || offset < 0 || count == 0) return 0;
  auto* out = static_cast<char*>(buffer);
  if (const char* mapped = file_.mapped()) {
    if (offset >= file_.size()) return 0;
    const std::size_t n = std::min(count, static_cast<std::size_t>(file_.size() - offset));
    std::memcpy(out, mapped + offset, n);
    return n;
  }
  if (count > kWindow) return file_.readAt(offset, out, count);
  if (!window_) window_ = std::make_unique<std::array<char, kWindow>>();
  bool inside = offset >= windowStart_ && offset + static_cast<std::int64_t>(count) <=
                                              windowStart_ + static_cast<std::int64_t>(windowLength_);
  if (!inside) {
    windowStart_ = offset;
    windowLength_ = file_.readAt(offset, window_->data(), kWindow);
  }
  std::size_t from = static_cast<std::size_t>(offset - windowStart_);
  std::size_t n = std::min(count, windowLength_ - std::min(from, windowLength_));
  std::memcpy(out, window_->data() + from, n);
  return n;
}

std::optional<FlagArchive> openArchive(const std::string& path) {
  FlagArchive archive{std::make_shared<const std::string>(path), 0, 0, 0, 0, -1, WindowedFile(path, true)};
  WindowedFile& f = archive.file;
  if (!f.isOpen()) return std::nullopt;
  if (!signatureAt(f, 0)) {
    const std::int64_t certificates = certificateTable(f);
    if (!findAppended(f, certificates >= 0 ? certificates : f.size(), certificates >= 0, archive.start))
      return std::nullopt;
  }
  if (!readInt32(f, archive.start + 8, archive.version) || !readInt32(f, archive.start + 12, archive.areaLength))
    return std::nullopt;
  archive.current = archive.start + kChunkHeaderSize;
  archive.currentLength = -1;
  return archive;
}

bool readChunkHeader(FlagArchive& archive, ArchiveChunk& chunk) {
  unsigned char header[kChunkHeaderSize];
  chunk = ArchiveChunk{};
  if (archive.file.read(archive.current, header, sizeof header) != sizeof header) return false;
  std::memcpy(chunk.tag, header, 8);
  chunk.tag[8] = '\0';
  chunk.reserved = int32At(header + 8);
  chunk.length = int32At(header + 12);
  archive.currentLength = chunk.length;
  return true;
}

std::size_t readPayload(FlagArchive& archive, char* buffer, std::size_t limit) {
  if (archive.currentLength == -1) {
    ArchiveChunk chunk;
    if (!readChunkHeader(archive, chunk)) return 0;
  }
  if (archive.currentLength <= 0) return 0;
  std::size_t wanted = std::min(static_cast<std::size_t>(archive.currentLength), limit);
  return archive.file.read(archive.current + kChunkHeaderSize, buffer, wanted);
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
  const std::int64_t end = std::min(archive->areaEnd(), archive->file.size());
  while (archive->current < end) {
    ArchiveChunk chunk;
    if (!readChunkHeader(*archive, chunk)) break;
    if (chunk.length < 0 || archive->current + kChunkHeaderSize + chunk.length > end) break;
    char* block = nullptr;
    if (tagIs(chunk, "FILEDATA")) {
      enterFile(*archive, chunk);
    } else if (tagIs(chunk, "FLAGDATA")) {
      std::size_t n = readRecord(*archive, chunk, block);
      parseFlagData(block, n);
    } else if (tagIs(chunk, "WORDLIST")) {
      std::size_t n = readRecord(*archive, chunk, block);
      parseWordList(block, n);
    } else if (tagIs(chunk, "FFOLDER")) {
      std::size_t n = readRecord(*archive, chunk, block);
      parseFolder(block, n);
    } else if (tagIs(chunk, "HEAD")) {
      std::size_t n = readRecord(*archive, chunk, block);
      if (!checkHead(block, n)) break;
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
  WindowedFile f(*e.archivePath);
  if (!f.isOpen()) return std::nullopt;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(e.size));
  if (f.read(e.offset, bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;
  return bytes;
}

ArchiveFileTable& archiveFiles() {
  static ArchiveFileTable table;
  return table;
}

int findArchiveFile(const std::string& name) { return archiveFiles().find(name); }

std::optional<std::vector<unsigned char>> readArchiveFile(int index) { return archiveFiles().read(index); }

}  // namespace wavenel
