// The test folders and environment of tests/support/temp_dir.h on Windows.
#include "support/temp_dir.h"

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace wavenel::test {
namespace fs = std::filesystem;

TempDir::TempDir() {
  std::mt19937_64 generator(std::random_device{}() ^ GetCurrentProcessId() ^ GetTickCount64());
  const fs::path base = fs::temp_directory_path();
  // A name nobody has yet: CreateDirectoryW fails on one that exists.
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = base / ("wavenel-test-" + std::to_string(generator() % 1000000000));
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("no temporary folder could be made");
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void writeFile(const fs::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::vector<unsigned char> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
  if (const char* v = std::getenv(name_.c_str())) {
    had_ = true;
    old_ = v;
  }
  _putenv_s(name_.c_str(), value.c_str());
}

ScopedEnv::~ScopedEnv() { _putenv_s(name_.c_str(), had_ ? old_.c_str() : ""); }

}  // namespace wavenel::test
