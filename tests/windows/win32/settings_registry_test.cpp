// The saver's settings on Windows: every value REG_BINARY at its width
// in HKEY_CURRENT_USER\Software\Strevin\Quorvane\Wavenel.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "library/flag_catalog.h"
#include "settings/settings.h"
#include "windows/support/private_current_user.h"

namespace wavenel::test {
namespace {

const std::wstring kKey = L"Software\\Strevin\\Quorvane\\Wavenel";

std::wstring wide(const char* name) { return std::wstring(name, name + std::strlen(name)); }

class SettingsRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(user.ok());
    settings() = SaverSettings{};
    catalog().clear();
  }
  void TearDown() override {
    settings() = SaverSettings{};
    catalog().clear();
  }
  PrivateCurrentUser user;
};

TEST_F(SettingsRegistryTest, ASaveWritesEveryRowAsABinaryValueOfItsWidth) {
  settings().switchDelay = 300;
  ASSERT_TRUE(saveSettings());
  for (const SettingRow& row : kSettingRows) {
    SCOPED_TRACE(row.name);
    const RawValue raw = queryValue(kKey, wide(row.name));
    EXPECT_EQ(raw.type, static_cast<DWORD>(REG_BINARY));
    if (row.width != 0) {
      EXPECT_EQ(raw.bytes.size(), row.width);
    }
  }
  const RawValue delay = queryValue(kKey, L"SwitchDelay");
  EXPECT_EQ(delay.bytes, (std::basic_string<unsigned char>{0x2c, 0x01, 0, 0}));
  EXPECT_EQ(queryValue(kKey, L"FlagSet").bytes.size(), 32u);
}

// What a user sets with regedit is what the next load reads, and an
// InstallDir string names the photo folder's parent.
TEST_F(SettingsRegistryTest, ValuesSetInTheRegistryAreWhatALoadReads) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const unsigned char delay[] = {45, 0, 0, 0};
  RegSetValueExW(key, L"SwitchDelay", 0, REG_BINARY, delay, sizeof delay);
  const std::wstring folder = L"C:\\Flags";
  RegSetValueExW(key, L"InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                 static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  loadSettings();
  EXPECT_EQ(settings().switchDelay, 45);
  EXPECT_EQ(installFolder(), "C:\\Flags");
}

}  // namespace
}  // namespace wavenel::test
