#pragma once
// What the fuzz targets share: the input as a file in a folder of the
// process's own (for readers that take a path), and a sink that keeps the
// optimiser from dropping reads.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace wavenel::fuzz {

// A folder made once per process under $TMPDIR (default /tmp).
inline const std::string& scratchFolder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/wavenel-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  return folder;
}

// Writes the input to scratchFolder()/name and returns the path.
inline std::string writeInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::string path = scratchFolder() + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return path;
}

inline void consume(std::uint64_t v) {
  static volatile std::uint64_t sink;
  sink = sink + v;
}

}  // namespace wavenel::fuzz
