// The temporary folders and environment of the tests on Windows.
#include "support/temp_dir_system.h"

#include <windows.h>

#include <cstdlib>
#include <random>
#include <stdexcept>

namespace wavenel::test {

std::filesystem::path makeUniqueTempFolder() {
  std::mt19937_64 generator(std::random_device{}() ^ GetCurrentProcessId() ^ GetTickCount64());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  // A name nobody has yet: CreateDirectoryW fails on one that exists.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = base / ("wavenel-test-" + std::to_string(generator() % 1000000000));
    if (CreateDirectoryW(candidate.c_str(), nullptr)) return candidate;
  }
  throw std::runtime_error("no temporary folder could be made");
}

// An empty value removes the variable.
void setEnvironment(const std::string& name, const std::optional<std::string>& value) {
  _putenv_s(name.c_str(), value ? value->c_str() : "");
}

}  // namespace wavenel::test
