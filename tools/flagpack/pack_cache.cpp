#include "flagpack/pack_cache.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace wavenel::pack {

namespace fs = std::filesystem;

std::uint64_t hashText(const std::string& text, std::uint64_t seed) {
  std::uint64_t h = seed;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

Bytes readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": cannot be read");
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readText(const fs::path& path) {
  Bytes bytes = readBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

void writeBytesAtomically(const fs::path& path, const Bytes& bytes) {
  std::hash<std::thread::id> threadHash;
  fs::path temporary = path;
  temporary += ".tmp" + std::to_string(threadHash(std::this_thread::get_id()));
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error(temporary.string() + ": cannot be written");
  }
  fs::rename(temporary, path);
}

RasterCache::RasterCache(fs::path folder) : folder_(std::move(folder)) { fs::create_directories(folder_); }

fs::path RasterCache::pathOf(std::uint64_t key) const {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.png", static_cast<unsigned long long>(key));
  return folder_ / name;
}

void RasterCache::markUsed(std::uint64_t key) {
  std::lock_guard lock(mutex_);
  used_.insert(pathOf(key).filename().string());
}

std::optional<Bytes> RasterCache::find(std::uint64_t key) {
  fs::path path = pathOf(key);
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  markUsed(key);
  return readBytes(path);
}

void RasterCache::store(std::uint64_t key, const Bytes& png) {
  writeBytesAtomically(pathOf(key), png);
  markUsed(key);
}

void RasterCache::pruneUnused() {
  std::lock_guard lock(mutex_);
  for (const fs::directory_entry& e : fs::directory_iterator(folder_))
    if (e.path().extension() == ".png" && !used_.count(e.path().filename().string())) fs::remove(e.path());
}

}  // namespace wavenel::pack
