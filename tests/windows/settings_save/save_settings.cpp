// Saves the settings as the dialog's OK does, with HKEY_CURRENT_USER
// standing at the key given (below the real one), and prints each
// stored value's name and width: registry_query.py reads them back with
// Wine's own `reg query`.
//   save_settings.exe ROOT
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "settings/settings.h"

int main(int argc, char** argv) {
  using namespace wavenel;
  _setmode(_fileno(stdout), _O_BINARY);
  if (argc != 2) {
    std::fprintf(stderr, "usage: save_settings ROOT\n");
    return 2;
  }
  const std::string root = argv[1];
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, std::wstring(root.begin(), root.end()).c_str(), 0, nullptr, 0,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS ||
      RegOverridePredefKey(HKEY_CURRENT_USER, key) != ERROR_SUCCESS) {
    std::fprintf(stderr, "save_settings: cannot stand HKEY_CURRENT_USER at %s\n", root.c_str());
    return 1;
  }
  loadSettings();
  settings().switchDelay = 300;
  if (!saveSettings()) return 1;
  for (const SettingRow& row : kSettingRows) std::printf("%s %zu\n", row.name, row.width);
  std::printf("SwitchDelay=2C010000\n");
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  RegCloseKey(key);
  return 0;
}
