// The program itself with the files around it as users and other programs
// leave them: a settings lock another process holds, something other than
// a file where the settings should be, a linked or REGEDIT5 settings file,
// a snapshot that cannot be written, and no /proc to find its own modules.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace wavenel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string textOf(const fs::path& file) {
  if (!fs::exists(fs::symlink_status(file))) return {};
  const std::vector<unsigned char> bytes = readFile(file);
  return std::string(bytes.begin(), bytes.end());
}

bool waitForWindow() {
  for (int i = 0; i < 600; ++i) {
    if (std::system("xdotool search --onlyvisible --name '^Wavenel$' >/dev/null 2>&1") == 0) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

// Lines of standard error that hold a text.
long linesWith(const std::string& said, const std::string& text) {
  long n = 0;
  for (std::size_t at = 0, end; at < said.size(); at = end + 1) {
    end = said.find('\n', at);
    if (end == std::string::npos) end = said.size();
    if (said.substr(at, end - at).find(text) != std::string::npos) ++n;
  }
  return n;
}

// Whether this process may make mount namespaces (root, outside a
// container that forbids it).
bool canUnshare() { return ::geteuid() == 0 && std::system("unshare -m true >/dev/null 2>&1") == 0; }

// UTF-16LE with its byte order mark, for text of code page 1252's lower half.
std::string utf16le(const std::string& latin1, bool bom = true) {
  std::string out = bom ? "\xFF\xFE" : "";
  for (char c : latin1) {
    out += c;
    out += '\0';
  }
  return out;
}

class SettingsFilesRunTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(settingsFile().parent_path()); }
  fs::path settingsFile() const { return dir / "config/wavenel/settings.reg"; }
  fs::path errors() const { return dir / "stderr.txt"; }
  std::string said() const { return textOf(errors()); }
  void needDisplay() {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  }
  // A full-screen run ended by SIGTERM, which saves the settings: its exit code.
  int saverRunEndedBySigterm() {
    ChildProcess saver({WAVENEL_BINARY, "/s"}, {.errors = errors()});
    if (!waitForWindow()) return -2;
    kill(saver.pid(), SIGTERM);
    return saver.wait(30s);
  }
  int snapshot(const fs::path& shot) {
    ChildProcess run({WAVENEL_BINARY, "--snapshot", shot.string(), "--size", "160x120", "--seconds", "1"},
                     {.errors = errors()});
    return run.wait(60s);
  }

  TempDir dir;
  ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").string()};
  ScopedEnv data{"XDG_DATA_HOME", (dir / "data").string()};
  ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().string()};
};

// SIGTERM ends the run although another process holds the settings lock
// for good: the save gives up after its short wait, says so, and the file
// stays as it was.
TEST_F(SettingsFilesRunTest, SigtermEndsTheRunWhileAnotherProcessHoldsTheSettingsLock) {
  needDisplay();
  const std::string before = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Strevin\\Quorvane\\Wavenel]\n\"Windmode\"=hex:02\n";
  writeFile(settingsFile(), before);
  fs::path lockFile = settingsFile();
  lockFile += ".lock";
  const int lock = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);  // this process is not the program's
  EXPECT_EQ(saverRunEndedBySigterm(), 1) << said();
  ::close(lock);
  EXPECT_EQ(linesWith(said(), "another process holds " + lockFile.string() + " locked"), 1) << said();
  EXPECT_EQ(textOf(settingsFile()), before);
}

// Something other than a file where the settings should be: start-up goes
// on at once, without reading it, and says so in one line.
TEST_F(SettingsFilesRunTest, StartUpGoesOnPastWhatIsNotARegularSettingsFile) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* named;
  };
  const Case cases[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "FIFO"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(settingsFile());
    const fs::file_type kind = fs::status(settingsFile()).type();
    EXPECT_EQ(snapshot(dir / "shot.png"), 0) << said();
    EXPECT_TRUE(fs::exists(dir / "shot.png"));
    EXPECT_EQ(linesWith(said(), "settings"), 1) << said();
    EXPECT_EQ(linesWith(said(), settingsFile().string() + " were not read: it is a " + c.named), 1) << said();
    EXPECT_EQ(fs::status(settingsFile()).type(), kind);
    fs::remove_all(settingsFile());
    fs::remove(dir / "shot.png");
    fs::remove(errors());
  }
}

// A REGEDIT5 file (UTF-16, CRLF) is read, and a run's save writes it back
// in UTF-16 with every line the program does not set as it was; a linked
// file stays a link and the file it leads to gets the save.
TEST_F(SettingsFilesRunTest, ARunSavesIntoARegedit5OrLinkedFileAndKeepsWhatItDoesNotKnow) {
  needDisplay();
  const std::vector<std::string> kept = {
      "[HKEY_CURRENT_USER\\Software\\Strevin\\Quorvane\\Wavenel]",
      "\"SwitchDelay\"=hex:2c,01,00,00",  // 300 seconds, read and written back as it is
      "\"Owner\"=\"J\xFCrgen\"",
      "\"Counter\"=dword:0000002a",
      "[HKEY_CURRENT_USER\\Software\\Strevin\\Quorvane\\Wavenel\\Later]",
      "\"Note\"=hex(2):41,00,00,00",
      "[HKEY_LOCAL_MACHINE\\Software\\Other]",
      "\"Screen\"=hex:05",
  };
  struct Case {
    const char* what;
    bool regedit5, linked;
  };
  for (const Case& c : {Case{"REGEDIT5", true, false}, Case{"linked REGEDIT4", false, true}}) {
    SCOPED_TRACE(c.what);
    const std::string eol = c.regedit5 ? "\r\n" : "\n";
    std::string text = c.regedit5 ? "Windows Registry Editor Version 5.00" + eol : "REGEDIT4" + eol;
    for (const std::string& line : kept) text += eol + line + eol;
    const auto encoded = [&](const std::string& t) { return c.regedit5 ? utf16le(t, false) : t; };
    const fs::path file = c.linked ? dir / "dotfiles/wavenel.reg" : settingsFile();
    fs::create_directories(file.parent_path());
    writeFile(file, c.regedit5 ? utf16le(text) : text);
    if (c.linked) fs::create_symlink("../../dotfiles/wavenel.reg", settingsFile());

    EXPECT_EQ(saverRunEndedBySigterm(), 1) << said();
    const std::string saved = textOf(file);
    EXPECT_EQ(saved.rfind(c.regedit5 ? "\xFF\xFE" : "REGEDIT4", 0), 0u) << "the file's own encoding";
    for (const std::string& line : kept) EXPECT_NE(saved.find(encoded(line + eol)), std::string::npos) << line;
    EXPECT_NE(saved.find(encoded("\"FlagSet\"=hex:")), std::string::npos) << "the program's own values";
    EXPECT_EQ(fs::is_symlink(settingsFile()), c.linked);
    fs::remove(settingsFile());
    fs::remove_all(dir / "dotfiles");
  }
}

// A snapshot that cannot be written names why, ends with 1 and leaves what
// was at the path as it was: a read-only file stays, also for root.
TEST_F(SettingsFilesRunTest, ASnapshotThatCannotBeWrittenSaysWhyAndReplacesNoReadOnlyFile) {
  const fs::path readOnly = dir / "read-only.png";
  writeFile(readOnly, std::string("kept"));
  fs::permissions(readOnly, fs::perms(0444));
  fs::create_directory(dir / "folder.png");
  struct Case {
    fs::path shot;
    const char* reason;
  };
  for (const Case& c : {Case{readOnly, "permission denied"}, Case{dir / "missing/shot.png", "no such folder"},
                        Case{dir / "folder.png", "it is a folder"}}) {
    SCOPED_TRACE(c.shot);
    EXPECT_EQ(snapshot(c.shot), 1);
    EXPECT_EQ(linesWith(said(), "could not write " + c.shot.string() + ": " + c.reason), 1) << said();
    fs::remove(errors());
  }
  EXPECT_EQ(textOf(readOnly), "kept");
  EXPECT_EQ(fs::status(readOnly).permissions(), fs::perms(0444));
  EXPECT_EQ(fs::status(dir / "folder.png").type(), fs::file_type::directory);
  EXPECT_FALSE(fs::exists(dir / "missing"));

  // A full disk: a small file system of this test's own, in a mount namespace.
  if (!canUnshare()) GTEST_SKIP() << "a full disk needs a mount namespace (root)";
  fs::create_directory(dir / "small");
  const fs::path shot = dir / "small/shot.png";
  ChildProcess full({"unshare", "-m", "--propagation", "private", "sh", "-c",
                     "mount -t tmpfs -o size=4k none \"$0\" && exec \"$1\" --snapshot \"$2\" --size 160x120 --seconds 1",
                     (dir / "small").string(), WAVENEL_BINARY, shot.string()},
                    {.errors = errors()});
  EXPECT_EQ(full.wait(60s), 1);
  EXPECT_EQ(linesWith(said(), "could not write " + shot.string() + ": no space left on the device"), 1) << said();
}

// Without /proc the program does not know where it is: it says so once and
// runs without its archive, language module and dialog, never loading one
// from the working directory, above it or from the library path, where
// anyone may have put a file of that name.
TEST_F(SettingsFilesRunTest, WithoutProcNoModuleIsLoadedFromTheWorkingDirectory) {
  needDisplay();
  if (!canUnshare()) GTEST_SKIP() << "hiding /proc needs a mount namespace (root)";
#ifdef __SANITIZE_ADDRESS__
  // The sanitizers read their options and, at exit, the process's threads
  // from /proc: without it the leak check ends every run in an error.
  GTEST_SKIP() << "the sanitizers need /proc";
#endif
  const fs::path work = dir / "tree/a/b";
  const std::vector<fs::path> planted = {work / "wavenel-dialog.so", work / "FLAGS_Language.so",
                                         (work / WAVENEL_INSTALLED_DIALOG).lexically_normal()};
  for (const fs::path& p : planted) {
    fs::create_directories(p.parent_path());
    fs::copy_file(WAVENEL_PLANTED_MODULE, p);
  }
  const std::vector<std::vector<std::string>> runs = {
      {"/c"}, {"--snapshot", (dir / "shot.png").string(), "--size", "160x120", "--seconds", "1"}};
  for (const std::vector<std::string>& args : runs) {
    SCOPED_TRACE(args[0]);
    std::vector<std::string> command = {"unshare", "-m", "--propagation", "private", "sh", "-c",
                                        "mount -t tmpfs none /proc && cd \"$0\" && LD_LIBRARY_PATH=\"$0\" exec \"$@\"",
                                        work.string(), WAVENEL_BINARY};
    command.insert(command.end(), args.begin(), args.end());
    ChildProcess run(command, {.errors = errors()});
    EXPECT_EQ(run.wait(60s), 0) << said();
    for (const fs::path& p : planted) EXPECT_FALSE(fs::exists(p.string() + ".ran")) << p << " was loaded";
    EXPECT_EQ(linesWith(said(), "wavenel:"), 1) << said();
    EXPECT_EQ(linesWith(said(), "the program's own path is unknown"), 1) << said();
    fs::remove(errors());
  }
  EXPECT_TRUE(fs::exists(dir / "shot.png"));  // the run went on without them
}

}  // namespace
}  // namespace wavenel::test
