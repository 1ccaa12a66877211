// Where the link buttons lead: the home page the build names, else the
// installed documentation, else nowhere; and what may be opened at all.
#include "dialog/link_target.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace wavenel::test {
namespace {

namespace fs = std::filesystem;

TEST(LinkTargetTest, TheHomePageElseTheDocumentationElseNothing) {
  TempDir dir;
  const fs::path doc = dir / "README.md";
  writeFile(doc, "# Wavenel\n");
  const std::string docUrl = fileUrl(doc);
  struct Case {
    const char* homePage;
    fs::path documentation;
    std::optional<std::string> address;
  } cases[] = {
      {"https://wavenel.test/", doc, "https://wavenel.test/"},
      {"http://wavenel.test/news", dir / "none.md", "http://wavenel.test/news"},
      {"", doc, docUrl},
      {"", dir / "none.md", std::nullopt},  // not installed: no button
      {"", dir.path(), std::nullopt},       // a folder is no document
      {"", fs::path("README.md"), std::nullopt},  // only an absolute path
      {"ftp://wavenel.test/", dir / "none.md", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(linkAddressFor(c.homePage, c.documentation), c.address) << c.homePage << " " << c.documentation;
}

TEST(LinkTargetTest, FileUrlsArePercentEncoded) {
  EXPECT_EQ(fileUrl("/usr/share/doc/wavenel/README.md"), "file:///usr/share/doc/wavenel/README.md");
  EXPECT_EQ(fileUrl("/tmp/a b/\xC3\xA9t\xC3\xA9;x.md"), "file:///tmp/a%20b/%C3%A9t%C3%A9%3Bx.md");
}

// Only a web address, or the file URL of the program's own documentation
// when it is there, is handed to the desktop.
TEST(LinkTargetTest, OnlyWebAddressesAndTheOwnDocumentationMayBeOpened) {
  EXPECT_TRUE(mayOpenLink("https://wavenel.test/"));
  EXPECT_TRUE(mayOpenLink("http://wavenel.test/"));
  for (const char* address : {"file:///etc/passwd", "file:///bin/sh", "javascript:alert(1)", "/usr/bin/xterm",
                              "-e", "", "https://wavenel.test/ --version"})
    EXPECT_FALSE(mayOpenLink(address)) << address;
  // The test program's folder holds no documentation.
  EXPECT_FALSE(mayOpenLink(fileUrl(documentationFile())));
}

}  // namespace
}  // namespace wavenel::test
