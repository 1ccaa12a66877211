#include "windows/support/private_current_user.h"

#include <atomic>

namespace wavenel::test {

PrivateCurrentUser::PrivateCurrentUser() {
  static std::atomic<int> count{0};
  path_ = L"Software\\WavenelTests\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
          std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(count++);
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &key_, nullptr) != ERROR_SUCCESS) {
    key_ = nullptr;
    return;
  }
  if (RegOverridePredefKey(HKEY_CURRENT_USER, key_) != ERROR_SUCCESS) {
    RegCloseKey(key_);
    key_ = nullptr;
  }
}

PrivateCurrentUser::~PrivateCurrentUser() {
  if (!key_) return;
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  RegCloseKey(key_);
  RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, path_.c_str());
}

RawValue queryValue(const std::wstring& key, const std::wstring& name) {
  RawValue out;
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return out;
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(opened, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    out.bytes.resize(size);
    if (RegQueryValueExW(opened, name.c_str(), nullptr, &type, out.bytes.data(), &size) == ERROR_SUCCESS) {
      out.type = type;
      out.bytes.resize(size);
    } else {
      out.bytes.clear();
    }
  }
  RegCloseKey(opened);
  return out;
}

}  // namespace wavenel::test
