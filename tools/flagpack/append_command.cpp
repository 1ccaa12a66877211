// flagpack append PROGRAM ARCHIVE: puts the archive at the end of the
// program file, replacing an archive appended before.
// flagpack detach PROGRAM: cuts an appended archive off again.
// A signed Windows program's signature covers the archive: changing the
// archive removes the signature (with a notice), to be signed again after.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "flagpack/commands.h"
#include "flagpack/pack_cache.h"

namespace wavenel::pack {
namespace {

namespace fs = std::filesystem;

std::uint32_t read32(const Bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The size of the program without an archive appended to it.
std::size_t programSize(const Bytes& file) {
  if (file.size() < 20) return file.size();
  std::size_t start = read32(file, file.size() - 4);
  if (start + 16 > file.size() - 4 || std::memcmp(&file[start], "FLAGFILE", 8) != 0) return file.size();
  std::size_t area = read32(file, start + 12);
  // Only an archive whose chunk area ends right at the trailer is ours to replace.
  return start + 16 + area + 4 == file.size() ? start : file.size();
}

// The place of a signed Windows program's certificate table: the byte
// offset of its data directory entry, and the table's file offset.
struct CertificateTable {
  std::size_t entry = 0, offset = 0;
};

std::optional<CertificateTable> certificateTable(const Bytes& file) {
  if (file.size() < 0x40 || file[0] != 'M' || file[1] != 'Z') return std::nullopt;
  const std::size_t header = read32(file, 0x3C);
  if (header + 24 + 2 > file.size() || std::memcmp(&file[header], "PE\0\0", 4) != 0) return std::nullopt;
  const std::size_t optional = header + 24;
  const unsigned magic = file[optional] | file[optional + 1] << 8;
  if (magic != 0x10B && magic != 0x20B) return std::nullopt;
  const std::size_t directories = optional + (magic == 0x10B ? 96 : 112);
  const std::size_t entry = directories + 4 * 8;
  if (entry + 8 > file.size() || read32(file, directories - 4) < 5) return std::nullopt;
  const std::size_t offset = read32(file, entry), size = read32(file, entry + 4);
  if (!offset || !size || offset + size > file.size()) return std::nullopt;
  return CertificateTable{entry, offset};
}

// Takes the certificate table off and out of the header; with it go the
// zero bytes that aligned it, when an archive ends before them.
bool removeSignature(Bytes& file) {
  const std::optional<CertificateTable> table = certificateTable(file);
  if (!table) return false;
  std::memset(&file[table->entry], 0, 8);
  file.resize(table->offset);
  for (std::size_t pad = 1; pad <= 7 && pad < file.size() && file[file.size() - pad] == 0; ++pad) {
    Bytes unpadded(file.begin(), file.end() - static_cast<std::ptrdiff_t>(pad));
    if (programSize(unpadded) < unpadded.size()) {
      file = std::move(unpadded);
      break;
    }
  }
  return true;
}

void noteRemovedSignature(const char* command, const std::string& path) {
  std::fprintf(stderr, "flagpack %s: %s was signed; a changed archive breaks the signature, so it was removed: "
               "sign the program again\n", command, path.c_str());
}

// Writes the program's file anew, keeping its mode.
void rewrite(const std::string& path, const Bytes& bytes) {
  fs::perms mode = fs::status(path).permissions();
  writeBytesAtomically(path, bytes);
  fs::permissions(path, mode);
}

}  // namespace

int appendCommand(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: flagpack append PROGRAM ARCHIVE\n");
    return 2;
  }
  try {
    Bytes program = readBytes(args[0]);
    if (removeSignature(program)) noteRemovedSignature("append", args[0]);
    program.resize(programSize(program));
    Bytes archive = readBytes(args[1]);
    if (archive.size() < 16 || std::memcmp(archive.data(), "FLAGFILE", 8) != 0)
      throw std::runtime_error(args[1] + " is not a flag archive");
    rewrite(args[0], appendArchive(program, archive));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "flagpack append: %s\n", e.what());
    return 1;
  }
}

int detachCommand(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: flagpack detach PROGRAM\n");
    return 2;
  }
  try {
    Bytes program = readBytes(args[0]);
    Bytes stripped = program;
    const bool wasSigned = removeSignature(stripped);
    const std::size_t bare = programSize(stripped);
    if (bare == stripped.size()) return 0;  // no archive: a signature stays
    if (wasSigned) noteRemovedSignature("detach", args[0]);
    program = std::move(stripped);
    program.resize(bare);
    rewrite(args[0], program);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "flagpack detach: %s\n", e.what());
    return 1;
  }
}

}  // namespace wavenel::pack
