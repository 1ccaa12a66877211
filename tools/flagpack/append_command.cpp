// flagpack append PROGRAM ARCHIVE: puts the archive at the end of the
// program file, replacing an archive appended before.
// flagpack detach PROGRAM: cuts an appended archive off again.
#include <cstdio>
#include <cstring>
#include <filesystem>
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
    const std::size_t bare = programSize(program);
    if (bare == program.size()) return 0;
    program.resize(bare);
    rewrite(args[0], program);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "flagpack detach: %s\n", e.what());
    return 1;
  }
}

}  // namespace wavenel::pack
