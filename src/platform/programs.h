#pragma once
// Other programs of the system: found on the search path and run to their
// end, with an argument vector (no shell).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wavenel {

// The executable file that name runs from $PATH; none when there is none.
std::optional<std::filesystem::path> findProgram(std::string_view name);

// Runs argv (argv[0] found on $PATH) with its output thrown away, and
// waits for it; its exit code, or -1 when it could not be started.
int runProgramQuietly(const std::vector<std::string>& argv);

// Whether the program runs as the system's administrator (root).
bool runsAsAdministrator();

}  // namespace wavenel
