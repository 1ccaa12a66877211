#include "support/temp_dir_system.h"

#include <cstdlib>
#include <stdexcept>

namespace wavenel::test {

std::filesystem::path makeUniqueTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "wavenel-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

void setEnvironment(const std::string& name, const std::optional<std::string>& value) {
  if (value) setenv(name.c_str(), value->c_str(), 1);
  else unsetenv(name.c_str());
}

}  // namespace wavenel::test
