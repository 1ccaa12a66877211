#pragma once
// Where the dialog's two link buttons lead: the project's home page when
// the build names one, else the program's installed documentation when it
// is there, else nowhere, and then the buttons are not shown.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace wavenel {

// The address for this build and installation (UTF-8).
std::optional<std::string> linkAddress();
// The address for a home page (empty: none) and a documentation file:
// the home page when it is an http or https address, else a file:// URL
// of the documentation when it is a regular file.
std::optional<std::string> linkAddressFor(std::string_view homePage, const std::filesystem::path& documentation);
// Whether address may be handed to the desktop to open: an http or https
// address, or the file:// URL of this program's own documentation.
bool mayOpenLink(std::string_view address);

// The installed documentation, found from the program's folder.
std::filesystem::path documentationFile();
// The file:// URL of an absolute path, its bytes percent-encoded as needed.
std::string fileUrl(const std::filesystem::path& path);

}  // namespace wavenel
