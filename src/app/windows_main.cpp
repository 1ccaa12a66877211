// Wavenel.scr: the Windows program's entry point. Windows starts a screen
// saver with its own switches only (/s, /c, /c:N, /p N, /a N, /t); the
// long options of the Linux program (XScreenSaver's among them) are not
// read here. The arguments come as UTF-16 and go on as UTF-8.
#include <filesystem>
#include <string>
#include <vector>

#include "app/program_parts.h"
#include "platform/paths.h"
#include "shell/start_up.h"

int wmain(int argc, wchar_t** argv) {
  using namespace wavenel;
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(utf8FromPath(std::filesystem::path(argv[i])));

  ProgramParts parts = programParts();
  parts.longOptions = false;
  return runProgram(arguments, parts);
}
