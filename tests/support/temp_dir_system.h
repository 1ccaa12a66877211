#pragma once
// What temp_dir.cpp needs of the system: each platform's test support
// implements it (support/posix/ on Linux, windows/support/ on Windows).

#include <filesystem>
#include <optional>
#include <string>

namespace wavenel::test {

// A new, empty folder under the system's temporary folder; throws when
// none can be made.
std::filesystem::path makeUniqueTempFolder();
// Sets the variable, or removes it when value is empty.
void setEnvironment(const std::string& name, const std::optional<std::string>& value);

}  // namespace wavenel::test
