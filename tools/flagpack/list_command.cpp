#include <cstdio>

#include "flagpack/commands.h"

namespace wavenel::pack {

int listCommand(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: flagpack list FILE\n");
    return 2;
  }
  return 0;
}

}  // namespace wavenel::pack
