#include "platform/registry_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.h"

namespace wavenel::test {
namespace {

TEST(RegistryStoreTest, ValuesRoundTripThroughTheFile) {
  TempDir dir;
  RegistryStore store(dir / "sub/settings.reg");
  RegistryKey& key = store.createKey("Software\\A\\B");
  std::vector<unsigned char> big(200);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<unsigned char>(i);
  key["Long"] = RegistryValue::binary(big);  // wraps over several lines
  key["Byte"] = RegistryValue::binary({0x2A});
  key["Path"] = RegistryValue::string("/opt/with \"quotes\" and \\ slash");
  ASSERT_TRUE(store.save());

  RegistryStore again(dir / "sub/settings.reg");
  ASSERT_TRUE(again.load());
  RegistryKey* read = again.openKey("software\\a\\b");  // keys and names ignore case
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->at("long").data, big);
  EXPECT_EQ(read->at("Byte").data, std::vector<unsigned char>{0x2A});
  EXPECT_EQ(read->at("Path").type, RegistryValue::Type::String);
  const auto& path = read->at("Path").data;
  EXPECT_EQ(std::string(path.begin(), path.end()), "/opt/with \"quotes\" and \\ slash");
  EXPECT_EQ(again.openKey("Software\\Other"), nullptr);
}

TEST(RegistryStoreTest, MalformedLinesAreSkipped) {
  TempDir dir;
  writeFile(dir / "s.reg",
            std::string("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\K]\n"
                        "\"Good\"=hex:01,02\n"
                        "\"BadHex\"=hex:zz,01\n"
                        "garbage line\n"
                        "\"NoEnd=hex:01\n"
                        "\"Odd\"=hex:1\n"
                        "\"Text\"=\"ok\"\r\n"
                        "[HKEY_LOCAL_MACHINE\\Software\\K]\n"
                        "\"Foreign\"=hex:05\n"
                        "\"Wrapped\"=hex:03,\\\n  04\n"));
  RegistryStore store(dir / "s.reg");
  ASSERT_TRUE(store.load());
  RegistryKey* key = store.openKey("Software\\K");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->size(), 2u);
  EXPECT_EQ(key->at("Good").data, (std::vector<unsigned char>{1, 2}));
  EXPECT_EQ(key->at("Text").data, (std::vector<unsigned char>{'o', 'k'}));
}

TEST(RegistryStoreTest, AFailedSaveKeepsThePreviousFile) {
  TempDir dir;
  RegistryStore store(dir / "s.reg");
  store.createKey("K")["V"] = RegistryValue::binary({1});
  ASSERT_TRUE(store.save());
  // A folder where the temporary file must go makes the write fail, for root too.
  std::filesystem::create_directory(dir / ("s.reg." + std::to_string(getpid()) + ".tmp"));
  store.createKey("K")["V"] = RegistryValue::binary({2});
  EXPECT_FALSE(store.save());
  RegistryStore again(dir / "s.reg");
  ASSERT_TRUE(again.load());
  EXPECT_EQ(again.openKey("K")->at("V").data, std::vector<unsigned char>{1});
}

// Two processes saving the same file at once (the runs on two screens end
// together) both succeed, and the file is whole.
TEST(RegistryStoreTest, TwoProcessesSaveTheSameFileAtOnce) {
  TempDir dir;
  auto saveMany = [&](unsigned char value) {
    RegistryStore store(dir / "s.reg");
    store.createKey("K")["V"] = RegistryValue::binary({value});
    int failures = 0;
    for (int i = 0; i < 200; ++i) failures += store.save() ? 0 : 1;
    return failures;
  };
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(saveMany(2) == 0 ? 0 : 1);
  EXPECT_EQ(saveMany(1), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process's saves failed";
  RegistryStore again(dir / "s.reg");
  ASSERT_TRUE(again.load());
  ASSERT_NE(again.openKey("K"), nullptr);
  EXPECT_EQ(again.openKey("K")->at("V").data.size(), 1u);
}

}  // namespace
}  // namespace wavenel::test
