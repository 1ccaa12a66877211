#pragma once
// Where the program and the user's files live.

#include <filesystem>
#include <string>
#include <string_view>

namespace wavenel {

// The program's paths are UTF-8 text; these turn them into the system's
// paths and back (on Windows UTF-16, which std::filesystem would convert
// through the ANSI code page instead).
std::filesystem::path pathFromUtf8(std::string_view text);
std::string utf8FromPath(const std::filesystem::path& path);

// The running executable, an absolute path; empty when it is unknown (on
// Linux without /proc).
std::filesystem::path programPath();
// The folder of the running executable; empty when it is unknown.
std::filesystem::path programDirectory();
// The user's home folder (on Linux $HOME, else /tmp; on Windows the profile).
std::filesystem::path homeDirectory();
// The user's settings folder (on Linux $XDG_CONFIG_HOME/wavenel, default
// ~/.config/wavenel; on Windows %APPDATA%\Wavenel).
std::filesystem::path configDirectory();
// The user's data folder (on Linux $XDG_DATA_HOME/Wavenel, default
// ~/.local/share/Wavenel; on Windows %LOCALAPPDATA%\Wavenel): stands in
// for the installation folder when none is recorded.
std::filesystem::path userDataDirectory();
// The user's folder for the files of running programs (on Linux
// $XDG_RUNTIME_DIR, else a per-user folder under /tmp; on Windows the
// user's temporary folder).
std::filesystem::path runtimeDirectory();

}  // namespace wavenel
