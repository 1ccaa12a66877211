#include "platform/user_languages.h"

#include <cstdlib>

namespace wavenel {

std::vector<std::string> systemLanguages() {
  return environmentLanguages([](const char* name) { return std::getenv(name); });
}

}  // namespace wavenel
