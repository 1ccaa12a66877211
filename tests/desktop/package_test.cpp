// The Debian package as a user gets it: built from this build by CPack,
// unpacked into a temporary root, its program and tool run from there,
// every file in its place, and lintian without errors.
#include <gtest/gtest.h>

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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

// A PNG file's width and height, from its header.
std::pair<int, int> pngSize(const std::string& path) {
  const std::string bytes = fileText(path);
  if (bytes.size() < 24 || bytes.compare(12, 4, "IHDR") != 0) return {0, 0};
  auto big32 = [&](std::size_t at) {
    int v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  return {big32(16), big32(20)};
}

// Every regular file and link of the unpacked package, as a path from its root.
std::vector<std::string> packageFiles(const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (!entry.is_directory() || entry.is_symlink()) out.push_back(fs::relative(entry.path(), root).string());
  std::sort(out.begin(), out.end());
  return out;
}

// The Files patterns of each paragraph of a machine-readable copyright file.
std::vector<std::vector<std::string>> copyrightPatterns(const std::string& text) {
  std::vector<std::vector<std::string>> out;
  std::istringstream in(text);
  bool inFiles = false;
  for (std::string lineText; std::getline(in, lineText);) {
    if (lineText.rfind("Files:", 0) == 0) {
      out.emplace_back();
      inFiles = true;
      lineText.erase(0, 6);
    } else if (!inFiles || lineText.empty() || lineText[0] != ' ') {
      inFiles = false;
      continue;
    }
    std::istringstream words(lineText);
    for (std::string w; words >> w;) out.back().push_back(w);
  }
  return out;
}

TEST_F(PackageTest, EveryFileIsInItsPlaceOnceAndNamedOnceInTheCopyright) {
  const char* files[] = {
      "usr/libexec/xscreensaver/wavenel",
      "usr/bin/wavenel",
      "usr/share/wavenel/flags.archive",
      "usr/share/xscreensaver/config/wavenel.xml",
      "usr/share/applications/screensavers/wavenel.desktop",
      "usr/share/applications/io.github.wavenel.wavenel.desktop",
      "usr/share/icons/hicolor/scalable/apps/wavenel.svg",
      "usr/share/metainfo/io.github.wavenel.wavenel.metainfo.xml",
      "usr/share/man/man6/wavenel.6.gz",
      "usr/share/doc/wavenel/copyright",
      "usr/share/doc/wavenel/changelog.gz",
      "usr/share/doc/wavenel/README.md",  // what the link buttons open
  };
  for (const char* f : files) EXPECT_TRUE(fs::exists(root() / f)) << f;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::string icon = "usr/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                             "/apps/wavenel.png";
    EXPECT_EQ(pngSize((root() / icon).string()), std::make_pair(size, size)) << icon;
  }
  // The dialog module, where the installed program looks for it.
  EXPECT_TRUE(fs::is_regular_file((root() / "usr/libexec/xscreensaver" / WAVENEL_INSTALLED_DIALOG).lexically_normal()))
      << WAVENEL_INSTALLED_DIALOG;
  EXPECT_EQ(fs::read_symlink(root() / "usr/bin/wavenel"), "../libexec/xscreensaver/wavenel");
  // The archive builder is a build tool, and the archive ships once: the
  // program carries none of its own.
  EXPECT_FALSE(fs::exists(root() / "usr/bin/flagpack"));
  EXPECT_FALSE(fs::exists(root() / "usr/share/man/man1/flagpack.1.gz"));
  EXPECT_EQ(runCommand("'" WAVENEL_FLAGPACK "' list " + shellWord(root() / "usr/libexec/xscreensaver/wavenel"))
                .output.find("CAN-National.png"),
            std::string::npos);

  // Each file falls under the first paragraph or under exactly one other,
  // and every other paragraph names files the package has.
  const std::vector<std::string> all = packageFiles(root());
  const auto paragraphs = copyrightPatterns(fileText((root() / "usr/share/doc/wavenel/copyright").string()));
  ASSERT_FALSE(paragraphs.empty());
  EXPECT_EQ(paragraphs.front(), std::vector<std::string>{"*"});
  for (std::size_t p = 1; p < paragraphs.size(); ++p)
    for (const std::string& pattern : paragraphs[p])
      EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const std::string& f) {
        return fnmatch(pattern.c_str(), f.c_str(), 0) == 0;
      })) << pattern << " names no file of the package";
  for (const std::string& f : all) {
    int named = 0;
    for (std::size_t p = 1; p < paragraphs.size(); ++p)
      for (const std::string& pattern : paragraphs[p]) named += fnmatch(pattern.c_str(), f.c_str(), 0) == 0;
    EXPECT_LE(named, 1) << f << " is named " << named << " times";
  }
  // The copyright covers each source of the flags and facts.
  const std::string copyright = fileText((root() / "usr/share/doc/wavenel/copyright").string());
  for (const char* source : {"svg-country-flags", "region-flags", "world-countries", "ODbL-1.0", "public-domain",
                             "License: Expat"})
    EXPECT_NE(copyright.find(source), std::string::npos) << source;
}

TEST_F(PackageTest, TheInstalledTreeIsWhatTheDesktopsValidatorsAccept) {
  const std::string apps = (root() / "usr/share/applications").string();
  const std::string settings = fileText(apps + "/io.github.wavenel.wavenel.desktop");
  EXPECT_NE(settings.find("Exec=/usr/libexec/xscreensaver/wavenel /c\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("Categories=Settings;DesktopSettings;\n"), std::string::npos) << settings;
  // Its action is the one step that puts Wavenel in the user's XScreenSaver list.
  EXPECT_NE(settings.find("[Desktop Action add-to-xscreensaver]\nName=Add to XScreenSaver\n"
                          "Exec=/usr/libexec/xscreensaver/wavenel --add-to-xscreensaver\n"),
            std::string::npos)
      << settings;
  const std::string saver = fileText(apps + "/screensavers/wavenel.desktop");
  EXPECT_NE(saver.find("Exec=/usr/libexec/xscreensaver/wavenel --root\n"), std::string::npos) << saver;
  const std::string checks[] = {
      "desktop-file-validate '" + apps + "/screensavers/wavenel.desktop' '" + apps +
          "/io.github.wavenel.wavenel.desktop'",
      "appstreamcli validate-tree --pedantic --no-net " + shellWord(root()),
      "gzip -dc " + shellWord(root() / "usr/share/man/man6/wavenel.6.gz") + " | groff -man -ww -z",
  };
  for (const std::string& c : checks) {
    CommandResult r = runCommand(c);
    EXPECT_EQ(r.code, 0) << c << "\n" << r.output;
    for (const char* word : {"warning", "error", "W: ", "E: ", "P: "})
      EXPECT_EQ(r.output.find(word), std::string::npos) << c << "\n" << r.output;
  }
}

TEST_F(PackageTest, ItDependsOnWhatItLoadsAndLintianFindsNothing) {
  const std::string depends = runCommand("dpkg-deb -f '" + package().string() + "' Depends").output;
  for (const char* lib : {"libsdl2-2.0-0", "libpng16-16", "libqt6widgets6", "libc6", "libegl1", "libgl1"})
    EXPECT_NE(depends.find(lib), std::string::npos) << depends;
  for (const char* lib : {"librsvg", "libcairo", "libgl1-mesa-dri"})
    EXPECT_EQ(depends.find(lib), std::string::npos) << depends;
  // What the installed files link, worked out again from the files themselves.
  const std::string shlibs = runCommand("cd " + shellWord(dir->path()) + " && mkdir -p shlibs/debian && cd shlibs && "
                                        "touch debian/control && dpkg-shlibdeps -O " +
                                        shellWord(root() / "usr/libexec/xscreensaver/wavenel") + " " +
                                        shellWord((root() / "usr/libexec/xscreensaver" / WAVENEL_INSTALLED_DIALOG)
                                                      .lexically_normal()) +
                                        " 2>/dev/null")
                                 .output;
  ASSERT_NE(shlibs.find("shlibs:Depends="), std::string::npos) << shlibs;
  std::istringstream each(shlibs.substr(shlibs.find('=') + 1));
  for (std::string dep; std::getline(each, dep, ',');) {
    dep.erase(0, dep.find_first_not_of(' '));
    const std::string name = dep.substr(0, dep.find_first_of(" \n"));
    if (!name.empty()) {
      EXPECT_NE(depends.find(name), std::string::npos) << name << " is not in " << depends;
    }
  }
  // Hardened as Debian builds: relocations read-only at start, libc calls checked.
  const std::string program = shellWord(root() / "usr/libexec/xscreensaver/wavenel");
  EXPECT_NE(runCommand("readelf -d " + program).output.find("BIND_NOW"), std::string::npos);
  // (A sanitizer or Debug build checks its calls in other ways.)
  if (WAVENEL_FORTIFIED) {
    EXPECT_NE(runCommand("readelf --dyn-syms -W " + program).output.find("_chk@"), std::string::npos);
  }
  CommandResult lint = runCommand("lintian --allow-root --pedantic '" + package().string() + "'");
  for (const char* kind : {"E: ", "W: ", "P: "}) EXPECT_EQ(lint.output.find(kind), std::string::npos) << lint.output;
}

TEST_F(PackageTest, TheUnpackedProgramFliesItsFlagsAlsoAfterAStrip) {
  const fs::path stripped = *dir / "stripped/libexec/xscreensaver/wavenel";
  fs::create_directories(stripped.parent_path());
  fs::copy_file(root() / "usr/libexec/xscreensaver/wavenel", stripped);
  fs::create_directories(*dir / "stripped/share");
  fs::create_directory_symlink(root() / "usr/share/wavenel", *dir / "stripped/share/wavenel");
  fs::create_directory_symlink(root() / "usr/lib", *dir / "stripped/lib");
  ASSERT_EQ(runCommand("strip " + shellWord(stripped)).code, 0);
  for (const fs::path& program : {root() / "usr/bin/wavenel", stripped}) {
    const std::string picture = (*dir / "canada.png").string();
    CommandResult snap = asUser(shellWord(program) + " --snapshot " + shellWord(picture) +
                                " --size 320x180 --view closeup --flag 250");
    ASSERT_EQ(snap.code, 0) << program << "\n" << snap.output;
    EXPECT_EQ(snap.output, "");
    EXPECT_GT(flagRedShare(picture), 0.05) << program;
    fs::remove(picture);
  }
  CommandResult list = runCommand("'" WAVENEL_FLAGPACK "' list " + shellWord(root() / "usr/share/wavenel/flags.archive"));
  EXPECT_EQ(list.code, 0) << list.output.substr(0, 2000);
  EXPECT_NE(list.output.find("CAN-National.png"), std::string::npos);
  // The licence, as LICENSE names it in its first line.
  const std::string licenceFile = fileText(WAVENEL_SOURCE_DIR "/LICENSE");
  const std::string licence = licenceFile.substr(0, licenceFile.find('\n'));
  CommandResult version = runCommand(shellWord(root() / "usr/bin/wavenel") + " --version");
  EXPECT_EQ(version.output, "Wavenel " WAVENEL_VERSION "\nFree software under the " + licence + ".\n");
}

}  // namespace
}  // namespace wavenel::test
