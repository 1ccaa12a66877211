#pragma once
// The commands of the flagpack tool.

#include <string>
#include <vector>

namespace wavenel::pack {

// flagpack list FILE: the catalogue and file table of an archive, one line each.
int listCommand(const std::vector<std::string>& args);
// flagpack build ...: rasterises the flags and writes the delivered archive.
int buildCommand(const std::vector<std::string>& args);

}  // namespace wavenel::pack
