#include "platform/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace wavenel {
namespace fs = std::filesystem;
namespace {

fs::path home() {
  const char* h = std::getenv("HOME");
  return (h && *h) ? fs::path(h) : fs::path("/tmp");
}

// An XDG variable when it holds an absolute path, else the fallback.
fs::path xdg(const char* variable, const fs::path& fallback) {
  const char* v = std::getenv(variable);
  if (v && *v == '/') return fs::path(v);
  return fallback;
}

}  // namespace

fs::path pathFromUtf8(std::string_view text) { return fs::path(text); }

std::string utf8FromPath(const fs::path& path) { return path.string(); }

// Empty when the system does not tell it (no /proc): never a relative
// path, which would name files in the working directory instead.
fs::path programPath() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec || !p.is_absolute() ? fs::path() : p;
}

fs::path programDirectory() { return programPath().parent_path(); }

fs::path homeDirectory() { return home(); }

fs::path configDirectory() { return xdg("XDG_CONFIG_HOME", home() / ".config") / "wavenel"; }

fs::path userDataDirectory() { return xdg("XDG_DATA_HOME", home() / ".local/share") / "Wavenel"; }

fs::path runtimeDirectory() {
  fs::path dir = xdg("XDG_RUNTIME_DIR", fs::path());
  if (!dir.empty()) return dir;
  return fs::path("/tmp") / ("wavenel-" + std::to_string(getuid()));
}

}  // namespace wavenel
