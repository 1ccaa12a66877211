#include "platform/programs.h"

// Only the Linux program looks for other programs (XScreenSaver's).
namespace wavenel {

std::optional<std::filesystem::path> findProgram(std::string_view) { return std::nullopt; }

int runProgramQuietly(const std::vector<std::string>&) { return -1; }

bool runsAsAdministrator() { return false; }

}  // namespace wavenel
