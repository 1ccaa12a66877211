#include "platform/registry_store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>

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

// Runs body in a child process whose files may grow to at most bytes (a
// full disk, for root too); the child's exit code is 0 when body was true.
int inChildWithFileSizeLimit(rlim_t bytes, const std::function<bool()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(RegistryStoreTest, AFailedSaveKeepsThePreviousFile) {
  TempDir dir;
  RegistryStore store(dir / "s.reg");
  store.createKey("K")["V"] = RegistryValue::binary({1});
  ASSERT_TRUE(store.save());
  // A write that fails part way (the file size limit stands in for a full disk).
  store.createKey("K")["W"] = RegistryValue::binary(std::vector<unsigned char>(300, 2));
  EXPECT_EQ(inChildWithFileSizeLimit(64, [&] { return store.save(); }), 1);
  RegistryStore again(dir / "s.reg");
  ASSERT_TRUE(again.load());
  EXPECT_EQ(again.openKey("K")->at("V").data, std::vector<unsigned char>{1});
  EXPECT_EQ(again.openKey("K")->count("W"), 0u);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"s.reg"});  // no temporary file left
}

// Several processes updating the store at once, each its own counter, while
// another reads it: every read finds a whole file, no update is lost, and
// a value none of them writes survives.
TEST(RegistryStoreTest, ProcessesUpdatingAtOnceLoseNothingAndNeverTearTheFile) {
  TempDir dir;
  const std::filesystem::path file = dir / "s.reg";
  {
    RegistryStore store(file);
    store.createKey("K")["InstallDir"] = RegistryValue::string("/opt/wavenel");
    ASSERT_TRUE(store.save());
  }
  constexpr int kWriters = 3, kRounds = 150;
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t child = ::fork();
    if (child == 0) {
      bool ok = true;
      for (int round = 1; round <= kRounds; ++round) {
        RegistryStore store(file);
        ok = store.update([&](RegistryStore& s) {
          RegistryKey& key = s.createKey("K");
          const std::string name = "Count" + std::to_string(w);
          const auto it = key.find(name);
          const unsigned char seen = it == key.end() ? 0 : it->second.data.at(0);
          key[name] = RegistryValue::binary({static_cast<unsigned char>(seen + 1)});
        }) && ok;
      }
      ::_exit(ok ? 0 : 1);
    }
    writers.push_back(child);
  }
  const pid_t reader = ::fork();
  if (reader == 0) {
    bool whole = true;
    for (int i = 0; i < 2000 && whole; ++i) {
      RegistryStore store(file);
      const RegistryKey* key = store.load() ? store.openKey("K") : nullptr;
      whole = key && key->count("InstallDir") == 1;
    }
    ::_exit(whole ? 0 : 1);
  }
  for (pid_t child : writers) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
  }
  int status = 0;
  ::waitpid(reader, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a read found a torn or empty file";
  RegistryStore store(file);
  ASSERT_TRUE(store.load());
  const RegistryKey* key = store.openKey("K");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->at("InstallDir").data, RegistryValue::string("/opt/wavenel").data);
  for (int w = 0; w < kWriters; ++w)
    EXPECT_EQ(key->at("Count" + std::to_string(w)).data, std::vector<unsigned char>{kRounds}) << w;
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"s.reg", "s.reg.lock"}));
}

// What a save killed before its rename leaves is removed by the next
// update; look-alikes that are not such files are left alone.
TEST(RegistryStoreTest, TheNextUpdateRemovesTemporaryFilesOfKilledSaves) {
  TempDir dir;
  std::filesystem::create_directory(dir / "elsewhere");
  writeFile(dir / "elsewhere/kept", std::string("not ours"));
  writeFile(dir / "s.reg.tmp.Ab12Cd", std::string("REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"V\"=hex:0"));
  writeFile(dir / "s.reg.tmp.longer-name", std::string("x"));
  writeFile(dir / "t.reg.tmp.Ab12Cd", std::string("x"));
  std::filesystem::create_symlink(dir / "elsewhere/kept", dir / "s.reg.tmp.link01");
  RegistryStore store(dir / "s.reg");
  ASSERT_TRUE(store.update([](RegistryStore& s) { s.createKey("K")["V"] = RegistryValue::binary({7}); }));
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"elsewhere", "s.reg", "s.reg.lock", "s.reg.tmp.link01",
                                                           "s.reg.tmp.longer-name", "t.reg.tmp.Ab12Cd"}));
  EXPECT_EQ(readFile(dir / "elsewhere/kept").size(), 8u);
}

}  // namespace
}  // namespace wavenel::test
