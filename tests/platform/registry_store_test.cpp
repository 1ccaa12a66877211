#include "platform/registry_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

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

// Runs body in a child process: its exit code (0 when body was true), or
// -1 when it has not ended by the deadline (it is then killed).
int inChildWithin(const std::function<bool()>& body, std::chrono::seconds limit = std::chrono::seconds(30)) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body() ? 0 : 1);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

std::string textOf(const std::filesystem::path& file) {
  const std::vector<unsigned char> bytes = readFile(file);
  return {bytes.begin(), bytes.end()};
}

// A save that finds the lock held by another process (one stuck, say)
// gives up after its short wait instead of waiting for good, says why,
// and leaves the file alone; once the lock is free it saves again.
TEST(RegistryStoreTest, AnUpdateGivesUpOnALockAnotherProcessHolds) {
  TempDir dir;
  const std::filesystem::path file = dir / "s.reg";
  writeFile(file, std::string("REGEDIT4\n"));
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    ::close(done[1]);
    const int fd = ::open((dir / "s.reg.lock").c_str(), O_RDWR | O_CREAT, 0600);
    const bool locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
    [[maybe_unused]] ssize_t n = ::write(ready[1], locked ? "1" : "0", 1);
    char byte = 0;
    n = ::read(done[0], &byte, 1);  // holds the lock until the test ends
    ::_exit(0);
  }
  char locked = 0;
  ASSERT_EQ(::read(ready[0], &locked, 1), 1);
  ASSERT_EQ(locked, '1');
  const auto change = [](RegistryStore& s) { s.createKey("K")["V"] = RegistryValue::binary({1}); };
  EXPECT_EQ(inChildWithin([&] {
              RegistryStore store(file);
              return !store.update(change) && store.problem().find("s.reg.lock") != std::string::npos;
            }),
            0);
  EXPECT_EQ(textOf(file), "REGEDIT4\n");
  ::close(done[1]);
  ::waitpid(holder, nullptr, 0);
  RegistryStore store(file);
  EXPECT_TRUE(store.update(change));
  for (int fd : {ready[0], ready[1], done[0]}) ::close(fd);
}

// A FIFO, a folder or a device where the file should be is not opened for
// reading (a FIFO would wait for a writer for good) and never replaced.
TEST(RegistryStoreTest, WhatIsNotARegularFileIsNeitherReadNorReplaced) {
  TempDir dir;
  struct Case {
    const char* what;
    std::function<bool(const std::filesystem::path&)> make;
    const char* said;
  };
  const Case cases[] = {
      {"a FIFO", [](const std::filesystem::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, "FIFO"},
      {"a folder", [](const std::filesystem::path& p) { return std::filesystem::create_directory(p); }, "folder"},
      {"a link to a FIFO",
       [&](const std::filesystem::path& p) {
         std::filesystem::create_symlink("fifo.reg", p);
         return ::mkfifo((dir / "fifo.reg").c_str(), 0600) == 0;
       },
       "FIFO"},
      // Only root may make a device node; it is this test's own, like /dev/null.
      {"a device", [](const std::filesystem::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; },
       "device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path file = dir / "s.reg";
    if (!c.make(file)) {
      EXPECT_STREQ(c.what, "a device") << "could not be made";
      continue;
    }
    const std::filesystem::file_type kind = std::filesystem::status(file).type();
    EXPECT_EQ(inChildWithin([&] {
                RegistryStore store(file);
                const bool refused = !store.load() && store.problem().find(c.said) != std::string::npos;
                return refused && !store.update([](RegistryStore& s) { s.createKey("K"); });
              }),
              0);
    EXPECT_EQ(std::filesystem::status(file).type(), kind);
    std::filesystem::remove_all(file);
    std::filesystem::remove(dir / "fifo.reg");
  }
}

std::string utf16(const std::string& utf8, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(utf8[i + k]); };
    std::uint32_t cp = b(0);
    std::size_t n = 1;
    if (cp >= 0xF0) cp = ((b(0) & 7u) << 18) | ((b(1) & 63u) << 12) | ((b(2) & 63u) << 6) | (b(3) & 63u), n = 4;
    else if (cp >= 0xE0) cp = ((b(0) & 15u) << 12) | ((b(1) & 63u) << 6) | (b(2) & 63u), n = 3;
    else if (cp >= 0xC0) cp = ((b(0) & 31u) << 6) | (b(1) & 63u), n = 2;
    i += n;
    std::vector<std::uint32_t> units = {cp};
    if (cp >= 0x10000) units = {0xD800 + ((cp - 0x10000) >> 10), 0xDC00 + ((cp - 0x10000) & 0x3FF)};
    for (std::uint32_t u : units) {
      const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
      out += bigEndian ? hi : lo;
      out += bigEndian ? lo : hi;
    }
  }
  return out;
}

std::string withLineEnds(std::string text, const std::string& eol) {
  std::string out;
  for (char c : text) out += c == '\n' ? eol : std::string(1, c);
  return out;
}

// A file exported by the registry editor, or edited by hand, holds more
// than the store reads: other roots, subkeys, typed values, comments, a
// line it cannot parse. A save rewrites only the values it sets and adds
// new ones at the end of their key; everything else stays byte for byte,
// in the file's own encoding and line ends.
TEST(RegistryStoreTest, ASaveChangesOnlyTheValuesItSetsInTheFilesOwnEncoding) {
  const std::string kept =
      "; exported by hand\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\Software\\W]\n"
      "\"Screen\"=hex:07\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\W]\n"
      "\"Owner\"=\"J\xC3\xBCrgen \xF0\x9D\x84\x9E\"\n"
      "\"Count\"=dword:0000002a\n"
      "\"Paths\"=hex(7):41,00,00,00,\\\n  42,00,00,00\n"
      "@=\"default\"\n"
      "\"Gone\"=-\n"
      "not a value at all\n";
  const std::string screen = "\"Screen\"=hex:00\n";
  const std::string rest =
      "\"Wide\"=hex:01,02,\\\n"
      "  03\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\W\\Sub]\n"
      "\"Deep\"=hex(b):01,00,00,00,00,00,00,00";  // the last line has no line end
  struct Case {
    const char* header;
    const char* eol;
    int encoding;  // 0 bytes, 1 UTF-16LE, 2 UTF-16BE
  };
  for (const Case& c : {Case{"REGEDIT4", "\n", 0}, Case{"Windows Registry Editor Version 5.00", "\r\n", 1},
                        Case{"Windows Registry Editor Version 5.00", "\r\n", 2}}) {
    SCOPED_TRACE(c.header + std::string(" encoding ") + std::to_string(c.encoding));
    const auto encode = [&](const std::string& utf8) {
      const std::string text = withLineEnds(utf8, c.eol);
      return c.encoding == 0 ? text : utf16(text, c.encoding == 2);
    };
    TempDir dir;
    const std::filesystem::path file = dir / "s.reg";
    const std::string original = std::string(c.header) + "\n\n" + kept + screen + rest;
    writeFile(file, encode(original));

    RegistryStore store(file);
    ASSERT_TRUE(store.load());
    const RegistryKey* key = store.openKey("Software\\W");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->at("Owner").data, RegistryValue::string("J\xC3\xBCrgen \xF0\x9D\x84\x9E").data);
    EXPECT_EQ(key->at("Wide").data, (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_EQ(key->count("Count"), 0u);  // not a type the store reads

    // Values set as they are change nothing.
    ASSERT_TRUE(store.update([](RegistryStore& s) { s.createKey("Software\\W")["Wide"] = RegistryValue::binary({1, 2, 3}); }));
    EXPECT_EQ(textOf(file), encode(original));

    ASSERT_TRUE(store.update([](RegistryStore& s) {
      RegistryKey& k = s.createKey("Software\\W");
      k["Screen"] = RegistryValue::binary({1});
      k["Count"] = RegistryValue::binary({9});
      k["New"] = RegistryValue::binary({2});
      s.createKey("Software\\Fresh")["F"] = RegistryValue::binary({3});
    }));
    std::string expected = original;
    expected.replace(expected.find(screen), screen.size(), "\"Screen\"=hex:01\n");
    expected.replace(expected.find("\"Count\"=dword:0000002a"), 22, "\"Count\"=hex:09");
    expected.insert(expected.find("\n\n[HKEY_CURRENT_USER\\Software\\W\\Sub]") + 1, "\"New\"=hex:02\n");
    expected += "\n\n[HKEY_CURRENT_USER\\Software\\Fresh]\n\"F\"=hex:03\n";
    EXPECT_EQ(textOf(file), encode(expected));
  }
}

// A settings file that a dotfile manager links (by a relative or an
// absolute link, or a chain of them) stays a link; the file it leads to
// is replaced in its own folder and keeps its permissions.
TEST(RegistryStoreTest, ALinkedFileStaysALinkAndItsTargetIsReplaced) {
  TempDir dir;
  std::filesystem::create_directories(dir / "dotfiles");
  std::filesystem::create_directories(dir / "config");
  const std::filesystem::path target = dir / "dotfiles/s.reg", link = dir / "config/s.reg";
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"relative", [&] { std::filesystem::create_symlink("../dotfiles/s.reg", link); }},
      {"absolute", [&] { std::filesystem::create_symlink(target, link); }},
      {"chain",
       [&] {
         std::filesystem::create_symlink("s.reg", dir / "dotfiles/middle.reg");
         std::filesystem::create_symlink(dir / "dotfiles/middle.reg", link);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(target, std::string("REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\"Kept\"=hex:05\n"));
    std::filesystem::permissions(target, std::filesystem::perms(0640));
    c.make();
    RegistryStore store(link);
    ASSERT_TRUE(store.update([](RegistryStore& s) { s.createKey("K")["V"] = RegistryValue::binary({7}); }));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(textOf(target), "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\"Kept\"=hex:05\n\"V\"=hex:07\n");
    EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(namesIn(dir / "config"), (std::vector<std::string>{"s.reg", "s.reg.lock"}));
    std::filesystem::remove(link);
    std::filesystem::remove(dir / "dotfiles/middle.reg");
    EXPECT_EQ(namesIn(dir / "dotfiles"), std::vector<std::string>{"s.reg"});
  }
}

// A file the user made read-only stays as it is, also for root.
TEST(RegistryStoreTest, AReadOnlyFileIsNotReplaced) {
  TempDir dir;
  const std::filesystem::path file = dir / "s.reg";
  writeFile(file, std::string("REGEDIT4\n"));
  std::filesystem::permissions(file, std::filesystem::perms(0444));
  RegistryStore store(file);
  EXPECT_FALSE(store.update([](RegistryStore& s) { s.createKey("K")["V"] = RegistryValue::binary({7}); }));
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(textOf(file), "REGEDIT4\n");
  EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0444));
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"s.reg", "s.reg.lock"}));
}

}  // namespace
}  // namespace wavenel::test
