#include "platform/registry_store.h"

#include <windows.h>

#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/win32/wide_text.h"

// The settings store is the real registry under HKEY_CURRENT_USER. file()
// names the key there that the store's key paths are relative to (empty:
// HKEY_CURRENT_USER itself). A key is read when it is first opened after a
// load, so a load reads nothing the program does not ask for; a save
// writes the values of every key opened or created, and leaves the other
// values and keys of the registry as they are.

namespace wavenel {
namespace fs = std::filesystem;
namespace {

std::wstring fullPath(const fs::path& root, const std::string& path) {
  std::wstring out = root.wstring();
  for (wchar_t& c : out)
    if (c == L'/') c = L'\\';
  if (!out.empty() && !path.empty()) out += L'\\';
  return out + win32::widen(path);
}

class OpenedKey {
 public:
  OpenedKey() = default;
  ~OpenedKey() {
    if (key_) RegCloseKey(key_);
  }
  OpenedKey(const OpenedKey&) = delete;
  OpenedKey& operator=(const OpenedKey&) = delete;
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// A REG_SZ value's UTF-16 as UTF-8, without its terminator(s).
std::vector<unsigned char> stringBytes(const std::vector<unsigned char>& raw) {
  std::wstring text(raw.size() / sizeof(wchar_t), L'\0');
  if (!text.empty()) std::memcpy(text.data(), raw.data(), text.size() * sizeof(wchar_t));
  text.resize(std::min(text.size(), text.find(L'\0')));
  const std::string utf8 = win32::narrow(text);
  return {utf8.begin(), utf8.end()};
}

// Every binary and string value of the key; values of other types (a
// DWORD a user put there) are not the store's and are left out.
RegistryKey readValues(HKEY key) {
  RegistryKey values;
  DWORD count = 0, longestName = 0, longestData = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName, &longestData,
                       nullptr, nullptr) != ERROR_SUCCESS)
    return values;
  std::wstring name(longestName + 1, L'\0');
  std::vector<unsigned char> data(longestData);
  for (DWORD i = 0; i < count; ++i) {
    DWORD nameLength = static_cast<DWORD>(name.size()), size = static_cast<DWORD>(data.size()), type = 0;
    if (RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
      continue;
    std::vector<unsigned char> bytes(data.begin(), data.begin() + size);
    const std::string valueName = win32::narrow(std::wstring_view(name.data(), nameLength));
    if (type == REG_BINARY) values[valueName] = RegistryValue::binary(std::move(bytes));
    else if (type == REG_SZ) values[valueName] = {RegistryValue::Type::String, stringBytes(bytes)};
  }
  return values;
}

bool fail(LSTATUS status) {
  SetLastError(static_cast<DWORD>(status));
  win32::setErrnoFromLastError();
  return false;
}

// One mutex per store root for the whole session: an update's read and
// write are one step for every process.
class StoreLock {
 public:
  explicit StoreLock(const fs::path& root) {
    // A backslash may only end the namespace.
    std::wstring where = root.wstring();
    for (wchar_t& c : where)
      if (c == L'\\') c = L'/';
    CharLowerBuffW(where.data(), static_cast<DWORD>(where.size()));
    const std::wstring name = L"Local\\Wavenel-registry-" + where;
    mutex_ = CreateMutexW(nullptr, FALSE, name.c_str());
    if (!mutex_) return;
    const DWORD taken = WaitForSingleObject(mutex_, INFINITE);
    held_ = taken == WAIT_OBJECT_0 || taken == WAIT_ABANDONED;
  }
  ~StoreLock() {
    if (held_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  bool held() const { return held_; }

 private:
  HANDLE mutex_ = nullptr;
  bool held_ = false;
};

}  // namespace

fs::path RegistryStore::defaultFile() { return {}; }

bool RegistryStore::load() {
  keys_.clear();
  if (file_.empty()) return true;
  OpenedKey root;
  return RegOpenKeyExW(HKEY_CURRENT_USER, fullPath(file_, "").c_str(), 0, KEY_READ, root.out()) == ERROR_SUCCESS;
}

bool RegistryStore::save() const {
  for (const auto& [path, values] : keys_) {
    OpenedKey key;
    const LSTATUS created = RegCreateKeyExW(HKEY_CURRENT_USER, fullPath(file_, path).c_str(), 0, nullptr, 0,
                                            KEY_SET_VALUE, nullptr, key.out(), nullptr);
    if (created != ERROR_SUCCESS) return fail(created);
    for (const auto& [name, value] : values) {
      LSTATUS set;
      if (value.type == RegistryValue::Type::String) {
        const std::wstring text = win32::widen(std::string(value.data.begin(), value.data.end()));
        set = RegSetValueExW(key.get(), win32::widen(name).c_str(), 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
      } else {
        set = RegSetValueExW(key.get(), win32::widen(name).c_str(), 0, REG_BINARY, value.data.data(),
                             static_cast<DWORD>(value.data.size()));
      }
      if (set != ERROR_SUCCESS) return fail(set);
    }
    const LSTATUS flushed = RegFlushKey(key.get());
    if (flushed != ERROR_SUCCESS) return fail(flushed);
  }
  return true;
}

bool RegistryStore::update(const std::function<void(RegistryStore&)>& change) {
  const StoreLock lock(file_);
  if (!lock.held()) {
    win32::setErrnoFromLastError();
    return false;
  }
  load();
  change(*this);
  return save();
}

RegistryKey* RegistryStore::openKey(const std::string& path) {
  auto it = keys_.find(path);
  if (it != keys_.end()) return &it->second;
  OpenedKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, fullPath(file_, path).c_str(), 0, KEY_READ, key.out()) != ERROR_SUCCESS)
    return nullptr;
  return &(keys_[path] = readValues(key.get()));
}

RegistryKey& RegistryStore::createKey(const std::string& path) {
  if (RegistryKey* key = openKey(path)) return *key;
  return keys_[path];
}

}  // namespace wavenel
