#include "support/temp_dir.h"

#include "support/temp_dir_system.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace wavenel::test {
namespace fs = std::filesystem;

TempDir::TempDir() : path_(makeUniqueTempFolder()) {}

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
  setEnvironment(name_, value);
}

ScopedEnv::~ScopedEnv() { setEnvironment(name_, had_ ? std::optional<std::string>(old_) : std::nullopt); }

}  // namespace wavenel::test
