// The settings store on Windows is the registry itself: what it saves is
// what RegQueryValueExW reads, and a save keeps what others put there.
#include "platform/registry_store.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "windows/support/private_current_user.h"

namespace wavenel::test {
namespace {

using Bytes = std::basic_string<unsigned char>;

class RegistryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(user.ok()); }
  PrivateCurrentUser user;
};

TEST_F(RegistryStoreTest, ValuesAreTheRegistrysOwnBinaryAndStringValues) {
  struct Case {
    const char* name;
    RegistryValue value;
    DWORD type;
    Bytes raw;  // as the registry holds it
  };
  const std::vector<Case> cases = {
      {"Width", RegistryValue::binary({0x12, 0x34, 0x00, 0x00}), REG_BINARY, {0x12, 0x34, 0x00, 0x00}},
      {"Empty", RegistryValue::binary({}), REG_BINARY, {}},
      // UTF-8 in the store, UTF-16 with its terminator in the registry.
      {"InstallDir", RegistryValue::string("C:\\Fl\xc3\xa4ggor"), REG_SZ,
       {'C', 0, ':', 0, '\\', 0, 'F', 0, 'l', 0, 0xe4, 0, 'g', 0, 'g', 0, 'o', 0, 'r', 0, 0, 0}},
  };
  RegistryStore store(RegistryStore::defaultFile());
  RegistryKey& key = store.createKey("Software\\Strevin\\Quorvane\\Wavenel");
  for (const Case& c : cases) key[c.name] = c.value;
  ASSERT_TRUE(store.save());

  RegistryStore again(RegistryStore::defaultFile());
  ASSERT_TRUE(again.load());
  const RegistryKey* read = again.openKey("software\\strevin\\quorvane\\wavenel");
  ASSERT_NE(read, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring name(c.name, c.name + std::strlen(c.name));
    const RawValue raw = queryValue(L"Software\\Strevin\\Quorvane\\Wavenel", name);
    EXPECT_EQ(raw.type, c.type);
    EXPECT_EQ(raw.bytes, c.raw);
    ASSERT_TRUE(read->contains(c.name));
    EXPECT_EQ(read->at(c.name).type, c.value.type);
    EXPECT_EQ(read->at(c.name).data, c.value.data);
  }
}

// Another program's values stay, values of other types are not the
// store's, and a key nobody has made is none.
TEST_F(RegistryStoreTest, AnUpdateKeepsWhatOthersWroteAndReadsOnlyItsOwnTypes) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Other", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  const DWORD number = 7;
  RegSetValueExW(key, L"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  const unsigned char kept[] = {1, 2, 3};
  RegSetValueExW(key, L"Kept", 0, REG_BINARY, kept, sizeof kept);
  RegCloseKey(key);

  RegistryStore store(RegistryStore::defaultFile());
  EXPECT_EQ(store.openKey("Software\\Nobody"), nullptr);
  ASSERT_TRUE(store.update([](RegistryStore& s) {
    RegistryKey& other = s.createKey("Software\\Other");
    EXPECT_FALSE(other.contains("Count"));
    EXPECT_TRUE(other.contains("Kept"));
    other["Added"] = RegistryValue::string("yes");
  }));
  EXPECT_EQ(queryValue(L"Software\\Other", L"Count").type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(queryValue(L"Software\\Other", L"Kept").bytes, Bytes(kept, kept + 3));
  EXPECT_EQ(queryValue(L"Software\\Other", L"Added").type, static_cast<DWORD>(REG_SZ));
}

// A store rooted at another key keeps its keys below that one.
TEST_F(RegistryStoreTest, AStoreRootedBelowTheUserKeepsItsKeysThere) {
  RegistryStore store("Software\\Root");
  EXPECT_FALSE(store.load());  // no such key yet
  store.createKey("Inner")["Value"] = RegistryValue::binary({9});
  ASSERT_TRUE(store.save());
  EXPECT_EQ(queryValue(L"Software\\Root\\Inner", L"Value").bytes, Bytes{9});
  EXPECT_TRUE(store.load());
}

}  // namespace
}  // namespace wavenel::test
