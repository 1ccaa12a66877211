// flagpack: builds and inspects flag archives.
#include <cstdio>
#include <string>
#include <vector>

#include "flagpack/commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty()) {
    std::string command = args.front();
    args.erase(args.begin());
    if (command == "list") return wavenel::pack::listCommand(args);
    if (command == "build") return wavenel::pack::buildCommand(args);
  }
  std::fprintf(stderr, "usage: flagpack list FILE | flagpack build ...\n");
  return 2;
}
