#include "dialog/link_target.h"

#include <system_error>

#include "platform/paths.h"

// Set by the build: the home page (WAVENEL_HOMEPAGE, empty for none) and
// the documentation's path from the program's folder.
#ifndef WAVENEL_HOMEPAGE
#define WAVENEL_HOMEPAGE ""
#endif
#ifndef WAVENEL_INSTALLED_DOC
#define WAVENEL_INSTALLED_DOC "../../share/doc/wavenel/README.md"
#endif

namespace wavenel {
namespace {

bool isWebAddress(std::string_view address) {
  return address.starts_with("http://") || address.starts_with("https://");
}

bool isRegularFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::filesystem::path documentationFile() {
  return (programDirectory() / pathFromUtf8(WAVENEL_INSTALLED_DOC)).lexically_normal();
}

std::string fileUrl(const std::filesystem::path& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string generic = utf8FromPath(path);
  for (char& c : generic)
    if (c == '\\') c = '/';
  // A drive letter ("C:/...") takes a third slash, as file URLs want it.
  std::string url = generic.starts_with("/") ? "file://" : "file:///";
  for (char ch : generic) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       std::string_view("-._~/:").find(ch) != std::string_view::npos;
    if (plain) {
      url += ch;
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0xF];
    }
  }
  return url;
}

std::optional<std::string> linkAddressFor(std::string_view homePage, const std::filesystem::path& documentation) {
  if (isWebAddress(homePage)) return std::string(homePage);
  if (!documentation.empty() && documentation.is_absolute() && isRegularFile(documentation))
    return fileUrl(documentation);
  return std::nullopt;
}

std::optional<std::string> linkAddress() { return linkAddressFor(WAVENEL_HOMEPAGE, documentationFile()); }

bool mayOpenLink(std::string_view address) {
  if (isWebAddress(address)) return address.find_first_of(" \t\r\n\"") == std::string_view::npos;
  return address == fileUrl(documentationFile()) && isRegularFile(documentationFile());
}

}  // namespace wavenel
