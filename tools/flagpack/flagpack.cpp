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
    if (command == "sheet") return wavenel::pack::sheetCommand(args);
    if (command == "extract") return wavenel::pack::extractCommand(args);
    if (command == "append") return wavenel::pack::appendCommand(args);
    if (command == "detach") return wavenel::pack::detachCommand(args);
  }
  std::fprintf(stderr, "usage: flagpack list|build|sheet|extract|append|detach ...\n");
  return 2;
}
