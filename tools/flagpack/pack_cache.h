#pragma once
// A folder of finished PNG files named by the hash of everything that
// went into them, so that a build draws only what changed.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "flagpack/archive_writer.h"

namespace wavenel::pack {

// 64-bit FNV-1a of the text.
std::uint64_t hashText(const std::string& text, std::uint64_t seed = 0xcbf29ce484222325ull);

class RasterCache {
 public:
  explicit RasterCache(std::filesystem::path folder);

  // The stored file for key, or none.
  std::optional<Bytes> find(std::uint64_t key);
  // Stores the file (written to a temporary name and renamed, so that an
  // interrupted build never leaves a cut file behind).
  void store(std::uint64_t key, const Bytes& png);
  // Removes the files that this run neither found nor stored.
  void pruneUnused();

 private:
  std::filesystem::path pathOf(std::uint64_t key) const;
  void markUsed(std::uint64_t key);

  std::filesystem::path folder_;
  std::mutex mutex_;
  std::set<std::string> used_;
};

Bytes readBytes(const std::filesystem::path& path);
// Written to a temporary file beside path and renamed over it.
void writeBytesAtomically(const std::filesystem::path& path, const Bytes& bytes);
std::string readText(const std::filesystem::path& path);

}  // namespace wavenel::pack
