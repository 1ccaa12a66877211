#pragma once
// The commands of the flagpack tool.

#include <string>
#include <vector>

namespace wavenel::pack {

// flagpack list FILE: the catalogue and file table of an archive, one line each.
int listCommand(const std::vector<std::string>& args);
// flagpack build ...: rasterises the flags and writes the delivered archive.
int buildCommand(const std::vector<std::string>& args);
// flagpack sheet OUT.png ARCHIVE [64|16]: every icon of an archive on one page.
int sheetCommand(const std::vector<std::string>& args);
// flagpack extract ARCHIVE NAME OUT: one stored file.
int extractCommand(const std::vector<std::string>& args);
// flagpack append PROGRAM ARCHIVE: the archive at the program's end, replacing one appended before.
int appendCommand(const std::vector<std::string>& args);
// flagpack detach PROGRAM: the program without an archive appended (none there is no fault).
int detachCommand(const std::vector<std::string>& args);

}  // namespace wavenel::pack
