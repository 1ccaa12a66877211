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

namespace wavenel::test {

// The share of a PNG file's pixels that are the red of a flag (Canada's),
// which neither the sky, the clouds nor the pole have; -1 when unreadable.
double flagRedShare(const std::string& pngFile);

}  // namespace wavenel::test
