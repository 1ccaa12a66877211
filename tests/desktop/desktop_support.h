#pragma once
// Running the desktop tools on the files around the program.

#include <string>

namespace wavenel::test {

// What a shell command prints (standard output and error) and its exit code.
struct CommandResult {
  std::string output;
  int code = -1;
};
CommandResult runCommand(const std::string& command);

// The file's text, gunzipped when its name ends in .gz.
std::string fileText(const std::string& path);

}  // namespace wavenel::test
