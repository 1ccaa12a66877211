// The snapshot's PNG writer replaces its path only with a whole picture:
// a failed write removes nothing but its own temporary file, and a path
// that is a link, a FIFO or a folder is never written through or removed.

#include "image/image_png_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>

#include "image_test_support.h"

namespace wavenel::test {
namespace {

namespace fs = std::filesystem;

// The writer's result in a child process whose files may grow to at most
// bytes (a full disk, for root too): 0 written, 1 refused.
int writeInChild(const Bitmap& picture, const std::string& path, rlim_t bytes) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(writePngFile(picture, path) ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

Bitmap picture() {
  Bitmap b(64, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) b.setPixel(x, y, 0xFF000000u | std::uint32_t(x * 4) << 16 | std::uint32_t(y * 5) << 8 | 77);
  return b;
}

class PngWriterTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    fs::create_directories(dir / "out");
    fs::create_directories(dir / "elsewhere");
    writeFile(dir / "elsewhere/target", std::string("someone else's file"));
  }
  const std::string before = "what was there before";
};

TEST_F(PngWriterTest, AFailedWriteLeavesWhatThePathNamedBefore) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;  // what stands at the path
  };
  const Case cases[] = {
      {"nothing", [](const fs::path&) {}},
      {"a file", [&](const fs::path& p) { writeFile(p, before); }},
      {"a link out of the folder", [&](const fs::path& p) { fs::create_symlink(dir / "elsewhere/target", p); }},
  };
  const fs::path path = dir / "out/snap.png";
  for (const Case& c : cases) {
    c.make(path);
    const std::vector<std::string> names = namesIn(dir / "out");
    EXPECT_EQ(writeInChild(picture(), path.string(), 40), 1) << c.what;  // the disk fills part way
    EXPECT_EQ(namesIn(dir / "out"), names) << c.what;  // nothing removed, no temporary file left
    if (fs::is_regular_file(fs::symlink_status(path))) {
      EXPECT_EQ(readFile(path).size(), before.size()) << c.what;
    }
    EXPECT_EQ(readFile(dir / "elsewhere/target").size(), 19u) << c.what;
    fs::remove(path);
  }
}

TEST_F(PngWriterTest, AWholePictureReplacesAFileOrALinkButNeverWritesThroughIt) {
  const fs::path file = dir / "out/file.png", link = dir / "out/link.png";
  writeFile(file, before);
  fs::create_symlink(dir / "elsewhere/target", link);
  for (const fs::path& path : {file, link}) {
    ASSERT_TRUE(writePngFile(picture(), path.string())) << path;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << path;
    PixelBuffer pixels;
    std::int32_t width = 0, height = 0;
    ASSERT_TRUE(loadPngPixels(module, path.string(), pixels, width, height)) << path;
    EXPECT_EQ((std::vector<int>{width, height}), (std::vector<int>{64, 48}));
  }
  EXPECT_EQ(readFile(dir / "elsewhere/target").size(), 19u);
  EXPECT_EQ(namesIn(dir / "out"), (std::vector<std::string>{"file.png", "link.png"}));
  // The picture gets the mode of any new file (0666 less the umask), not the temporary file's 0600.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0666 & ~mask));
}

TEST_F(PngWriterTest, AFifoAFolderOrAMissingFolderIsRefusedAndLeftAsItWas) {
  const fs::path fifo = dir / "out/fifo.png", folder = dir / "out/folder.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(folder);
  writeFile(folder / "inside", std::string("kept"));
  for (const fs::path& path : {fifo, folder, dir / "missing/snap.png"}) EXPECT_FALSE(writePngFile(picture(), path.string())) << path;
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"inside"});
  EXPECT_EQ(namesIn(dir / "out"), (std::vector<std::string>{"fifo.png", "folder.png"}));
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

}  // namespace
}  // namespace wavenel::test
