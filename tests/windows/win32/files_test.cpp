// Files on Windows: opened by UTF-8 names, read while another run
// replaces them, and pipes and folders turned away without waiting.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/file_access.h"
#include "platform/file_replacement.h"
#include "platform/paths.h"
#include "support/temp_dir.h"

namespace wavenel::test {
namespace {
namespace fs = std::filesystem;

std::string utf8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return {s.begin(), s.end()};
}

TEST(WindowsFilesTest, AUtf8NameOpensReadsAtOffsetsAndMaps) {
  TempDir dir;
  const fs::path file = dir.path() / fs::path(u8"Fl\u00e4gg \u65d7.bin");
  writeFile(file, std::string("0123456789"));
  ReadOnlyFile f(utf8(file), true);
  ASSERT_TRUE(f.isOpen());
  EXPECT_EQ(f.size(), 10);
  ASSERT_NE(f.mapped(), nullptr);
  EXPECT_EQ(std::string(f.mapped(), 10), "0123456789");
  char buffer[8] = {};
  EXPECT_EQ(f.readAt(7, buffer, sizeof buffer), 3u);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(f.readAt(-1, buffer, 1), 0u);
  EXPECT_TRUE(openRegularFile(utf8(file)));
  EXPECT_NE(fileCreationTime(utf8(file)), 0);
}

// A named pipe's server waits for a reader: opening it as a picture
// must neither wait nor take it; a folder and a device are no files.
TEST(WindowsFilesTest, PipesFoldersAndDevicesAreNotRegularFiles) {
  TempDir dir;
  const std::wstring pipeName = L"\\\\.\\pipe\\wavenel-test-" + std::to_wstring(GetCurrentProcessId());
  HANDLE pipe = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  const std::string pipeUtf8(pipeName.begin(), pipeName.end());
  for (const std::string& path : {pipeUtf8, utf8(dir.path()), std::string("NUL")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(openRegularFile(path));
    EXPECT_EQ(ReadOnlyFile(path, true).mapped(), nullptr);
  }
  CloseHandle(pipe);
}

// The birth time, as nanoseconds since 1970 like the Linux build's.
TEST(WindowsFilesTest, TheCreationTimeIsInUnixNanoseconds) {
  TempDir dir;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const std::int64_t nowNs =
      ((std::int64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime) - 116444736000000000) * 100;
  writeFile(dir / "photo.jpg", std::string("a"));
  const std::int64_t born = fileCreationTime(utf8(dir / "photo.jpg"));
  EXPECT_LT(std::abs(born - nowNs), std::int64_t{60} * 1'000'000'000);
  EXPECT_EQ(fileCreationTime(utf8(dir / "missing.jpg")), 0);
}

// A reader that has the file open (the photo folder's walk) may keep a
// save from renaming over it, as Windows' rename does: the file is then
// the old one whole, no temporary file stays, and the reader keeps what it
// opened. Once it is closed the save goes through.
TEST(WindowsFilesTest, AReplacementOfAnOpenFileIsWholeOrNothing) {
  TempDir dir;
  const fs::path target = dir / "snapshot.png";
  const std::vector<unsigned char> oldBytes{'o', 'l', 'd'}, newBytes{'n', 'e', 'w', '!'};
  writeFile(target, oldBytes);
  {
    ReadOnlyFile reader(utf8(target));
    ASSERT_TRUE(reader.isOpen());
    FileReplacement out(target);
    ASSERT_TRUE(out.isOpen());
    ASSERT_TRUE(out.write("new!"));
    const bool committed = out.commit();
    EXPECT_EQ(readFile(target), committed ? newBytes : oldBytes);
    char buffer[3] = {};
    EXPECT_EQ(reader.readAt(0, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "old");
  }
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_FALSE(FileReplacement::isTemporaryOf(target, entry.path().filename().string())) << entry.path();
  FileReplacement again(target);
  ASSERT_TRUE(again.write("new!"));
  ASSERT_TRUE(again.commit());
  EXPECT_EQ(readFile(target), newBytes);
}

TEST(WindowsFilesTest, FoldersAndDevicesAreNeverReplaced) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  for (const fs::path& target : {dir / "folder", fs::path("NUL"), dir / "missing" / "file"}) {
    SCOPED_TRACE(target.string());
    FileReplacement out(target);
    EXPECT_FALSE(out.isOpen() && out.write("x") && out.commit());
  }
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

TEST(WindowsPathsTest, TheProgramAndTheUsersFoldersAreWindowsOwn) {
  EXPECT_EQ(programPath().extension(), ".exe");
  EXPECT_TRUE(fs::is_regular_file(programPath()));
  EXPECT_EQ(programDirectory(), programPath().parent_path());
  wchar_t roaming[MAX_PATH] = {}, local[MAX_PATH] = {};
  ASSERT_GT(GetEnvironmentVariableW(L"APPDATA", roaming, MAX_PATH), 0u);
  ASSERT_GT(GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH), 0u);
  EXPECT_EQ(configDirectory(), fs::path(roaming) / L"Wavenel");
  EXPECT_EQ(userDataDirectory(), fs::path(local) / L"Wavenel");
  EXPECT_TRUE(runtimeDirectory().is_absolute());
}

}  // namespace
}  // namespace wavenel::test
