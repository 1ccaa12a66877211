// Wavenel: the program's entry point wires the scene and the dialog into
// the shell's start-up.
#include <string>
#include <vector>

#include "app/program_parts.h"
#include "app/snapshot.h"
#include "shell/start_up.h"

int main(int argc, char** argv) {
  using namespace wavenel;
  ProgramParts parts = programParts();
  parts.runSnapshot = runSnapshot;
  return runProgram(std::vector<std::string>(argv, argv + argc), parts);
}
