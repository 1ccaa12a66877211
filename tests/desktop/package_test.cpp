// The Debian package as a user gets it: built from this build by CPack,
// unpacked into a temporary root, its program and tool run from there,
// every file in its place, and lintian without errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "desktop/desktop_support.h"
#include "support/flag_picture.h"
#include "support/temp_dir.h"

namespace wavenel::test {
namespace {

namespace fs = std::filesystem;

// A path as one shell word.
std::string shellWord(const fs::path& path) { return std::string("'").append(path.string()).append("'"); }

class PackageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = std::make_unique<TempDir>();
    CommandResult built = runCommand("cd '" + dir->path().string() + "' && cpack --config '" WAVENEL_BUILD_DIR
                                     "/CPackConfig.cmake' -B '" + (*dir / "pkg").string() + "'");
    buildOutput = built.output;
    if (built.code != 0 || !fs::exists(package())) return;
    runCommand("dpkg-deb -x '" + package().string() + "' '" + (*dir / "root").string() + "'");
  }
  static void TearDownTestSuite() { dir.reset(); }
  void SetUp() override { ASSERT_TRUE(fs::exists(package())) << buildOutput; }

  static fs::path package() { return *dir / "pkg/wavenel_" WAVENEL_VERSION "_amd64.deb"; }
  static fs::path root() { return *dir / "root"; }
  // Runs a command with the user's folders in the temporary folder.
  static CommandResult asUser(const std::string& command) {
    const std::string home = (*dir / "home").string();
    return runCommand("HOME='" + home + "' XDG_CONFIG_HOME='" + home + "/config' XDG_DATA_HOME='" + home +
                      "/data' XDG_RUNTIME_DIR='" + dir->path().string() + "' " + command);
  }

  static std::unique_ptr<TempDir> dir;
  static std::string buildOutput;
};
std::unique_ptr<TempDir> PackageTest::dir;
std::string PackageTest::buildOutput;

TEST_F(PackageTest, EveryFileIsInItsPlace) {
  const char* files[] = {
      "usr/libexec/xscreensaver/wavenel",
      "usr/bin/wavenel",
      "usr/bin/flagpack",
      "usr/share/wavenel/flags.archive",
      "usr/share/xscreensaver/config/wavenel.xml",
      "usr/share/applications/screensavers/wavenel.desktop",
      "usr/share/metainfo/io.github.wavenel.Wavenel.metainfo.xml",
      "usr/share/man/man6/wavenel.6.gz",
      "usr/share/man/man1/flagpack.1.gz",
      "usr/share/doc/wavenel/copyright",
      "usr/share/doc/wavenel/changelog.gz",
      "usr/share/doc/wavenel/README.md",  // what the link buttons open
  };
  for (const char* f : files) EXPECT_TRUE(fs::is_regular_file(root() / f)) << f;
  // The dialog module, where the installed program looks for it.
  EXPECT_TRUE(fs::is_regular_file((root() / "usr/libexec/xscreensaver" / WAVENEL_INSTALLED_DIALOG).lexically_normal()))
      << WAVENEL_INSTALLED_DIALOG;
  EXPECT_EQ(fs::read_symlink(root() / "usr/bin/wavenel"), "../libexec/xscreensaver/wavenel");
  // The entry names the installed program, and the settings file the same command.
  const std::string entry = fileText((root() / "usr/share/applications/screensavers/wavenel.desktop").string());
  EXPECT_NE(entry.find("Exec=/usr/libexec/xscreensaver/wavenel --root\n"), std::string::npos) << entry;
  EXPECT_EQ(runCommand("desktop-file-validate '" +
                       (root() / "usr/share/applications/screensavers/wavenel.desktop").string() + "'")
                .code,
            0);
  EXPECT_EQ(runCommand("gzip -dc '" + (root() / "usr/share/man/man6/wavenel.6.gz").string() +
                       "' | groff -man -ww -z")
                .output,
            "");
  // The copyright covers each source of the flags and facts.
  const std::string copyright = fileText((root() / "usr/share/doc/wavenel/copyright").string());
  for (const char* source : {"svg-country-flags", "region-flags", "world-countries", "ODbL-1.0", "public-domain"})
    EXPECT_NE(copyright.find(source), std::string::npos) << source;
}

TEST_F(PackageTest, TheLibrariesAreWorkedOutAndLintianFindsNoError) {
  const std::string depends = runCommand("dpkg-deb -f '" + package().string() + "' Depends").output;
  for (const char* lib : {"libsdl2-2.0-0", "libpng16-16", "libqt6widgets6", "libc6"})
    EXPECT_NE(depends.find(lib), std::string::npos) << depends;
  CommandResult lint = runCommand("lintian --allow-root '" + package().string() + "'");
  EXPECT_EQ(lint.output.find("E: "), std::string::npos) << lint.output;
  EXPECT_EQ(lint.output.find("W: "), std::string::npos) << lint.output;
}

TEST_F(PackageTest, TheUnpackedProgramFliesItsFlagsAndTheToolListsThem) {
  const std::string picture = (*dir / "canada.png").string();
  CommandResult snap = asUser(shellWord(root() / "usr/bin/wavenel") + " --snapshot " + shellWord(picture) +
                              " --size 320x180 --view closeup --flag 250");
  ASSERT_EQ(snap.code, 0) << snap.output;
  EXPECT_EQ(snap.output, "");
  EXPECT_GT(flagRedShare(picture), 0.05);
  for (const char* file : {"usr/libexec/xscreensaver/wavenel", "usr/share/wavenel/flags.archive"}) {
    CommandResult list = runCommand(shellWord(root() / "usr/bin/flagpack") + " list " + shellWord(root() / file));
    EXPECT_EQ(list.code, 0) << file << "\n" << list.output.substr(0, 2000);
    EXPECT_NE(list.output.find("CAN-National.png"), std::string::npos) << file;
  }
  CommandResult version = runCommand(shellWord(root() / "usr/bin/wavenel") + " --version");
  EXPECT_EQ(version.output, "Wavenel " WAVENEL_VERSION "\n");
}

}  // namespace
}  // namespace wavenel::test
