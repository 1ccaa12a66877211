#pragma once
// HKEY_CURRENT_USER as a fresh key of its own for this process while the
// object lives (HKEY_CURRENT_USER\Software\WavenelTests\<unique>), removed
// with everything in it after: the tests write the real registry and
// touch nothing they did not make.

#include <windows.h>

#include <string>

namespace wavenel::test {

class PrivateCurrentUser {
 public:
  PrivateCurrentUser();
  ~PrivateCurrentUser();
  PrivateCurrentUser(const PrivateCurrentUser&) = delete;
  PrivateCurrentUser& operator=(const PrivateCurrentUser&) = delete;

  bool ok() const { return key_ != nullptr; }
  // Below the real HKEY_CURRENT_USER, e.g. for `reg query`.
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
  HKEY key_ = nullptr;
};

// A value as RegQueryValueExW reads it; type 0 when missing.
struct RawValue {
  DWORD type = 0;
  std::wstring rawText() const { return {reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2}; }
  std::basic_string<unsigned char> bytes;
};
RawValue queryValue(const std::wstring& key, const std::wstring& name);

}  // namespace wavenel::test
