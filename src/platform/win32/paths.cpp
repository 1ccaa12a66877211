#include "platform/paths.h"

#include <windows.h>

#include <string>

#include "platform/win32/wide_text.h"

// The user's folders come from the environment Windows sets for every
// logon (%APPDATA% roams with the user, %LOCALAPPDATA% stays on the
// machine), falling back to the profile's usual places.

namespace wavenel {
namespace fs = std::filesystem;
namespace {

std::wstring environment(const wchar_t* name) {
  std::wstring value(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) return {};
    if (n < value.size()) {
      value.resize(n);
      return value;
    }
    value.resize(n);
  }
}

// An environment folder when it holds an absolute path, else the fallback.
fs::path folder(const wchar_t* variable, const fs::path& fallback) {
  fs::path p = environment(variable);
  return p.is_absolute() ? p : fallback;
}

fs::path profile() {
  fs::path p = environment(L"USERPROFILE");
  return p.is_absolute() ? p : fs::temp_directory_path();
}

fs::path roaming() { return folder(L"APPDATA", profile() / L"AppData" / L"Roaming"); }
fs::path local() { return folder(L"LOCALAPPDATA", profile() / L"AppData" / L"Local"); }

}  // namespace

fs::path pathFromUtf8(std::string_view text) { return fs::path(win32::widen(text)); }

std::string utf8FromPath(const fs::path& path) { return win32::narrow(path.native()); }

fs::path homeDirectory() { return profile(); }

fs::path programPath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    // A full buffer may have cut the name short: try a larger one.
    if (n < buffer.size()) {
      buffer.resize(n);
      return fs::path(buffer);
    }
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

fs::path programDirectory() { return programPath().parent_path(); }

fs::path configDirectory() { return roaming() / L"Wavenel"; }

fs::path userDataDirectory() { return local() / L"Wavenel"; }

fs::path runtimeDirectory() {
  std::error_code ec;
  fs::path dir = fs::temp_directory_path(ec);
  return ec ? local() / L"Temp" : dir;
}

}  // namespace wavenel
