#include <cstdio>

#include "flagpack/commands.h"

namespace wavenel::pack {

int buildCommand(const std::vector<std::string>&) {
  std::fprintf(stderr, "flagpack build: not available yet\n");
  return 2;
}

}  // namespace wavenel::pack
