// Runs `flagpack list` on archives written here and checks its exact output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "library_fixture.h"

namespace wavenel::test {
namespace {

struct ToolRun {
  std::string output;
  int status;
};

ToolRun flagpack(const std::string& arguments) {
  std::string command = std::string(WAVENEL_FLAGPACK) + " " + arguments + " 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  ToolRun run{"", -1};
  if (!pipe) return run;
  std::array<char, 4096> buffer;
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) run.output.append(buffer.data(), n);
  int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

TEST(FlagpackListTest, PrintsRecordsFilesWordsAndTheFullExpansion) {
  TempDir dir;
  pack::ArchiveWriter w;
  w.head("Flags");
  w.flag({16, 0, "CAN-National.png", "CAN-National64.png", "CAN-National64.png", "CAN-National16.png",
          {{1000, 31600}, {1002, 31602}}});
  w.flag({20, 0, "BMU-Territory.png", "BMU-Territory64.png", "BMU-Territory64.png", "BMU-Territory16.png",
          {{1000, 32000}, {1009, 32009}}});
  w.words({{0, 0, 0, "English"}, {0, 1000, 1, "Name"}, {0, 31600, 2, "Canada"}, {0, 32000, 2, "Bermuda"},
           {0, 32009, 2, "Territory of the United Kingdom"}, {1, 5, 2, "other language"}});
  w.folder({60001, 0, "All.png", "All.png", "All16.png", {{1000, 6030100}}, {16, 20}});
  w.folder({64001, 0, "Photos.png", "Photos.png", "Photos16.png", {{1000, 6430100}}, {}});
  w.folder({60008, 0, "Americas.png", "Americas.png", "Americas16.png", {{1000, 6030800}}, {20, 16}});
  w.file("CAN-National.png", pack::Bytes(5, 1));
  w.file("All.png", pack::Bytes{});
  const std::string path = (dir / "flags.archive").string();
  writeFile(path, w.archive());

  ToolRun run = flagpack("list " + path);
  EXPECT_EQ(run.status, 0);
  const std::string fileStart = std::to_string(16 + w.chunkAreaSize() - (16 + 64 + 5) - (16 + 64) + 80);
  const std::string secondFile = std::to_string(16 + w.chunkAreaSize() - (16 + 64) + 80);
  EXPECT_EQ(run.output,
            "flag 16 image=CAN-National.png large=CAN-National64.png medium=CAN-National64.png "
            "small=CAN-National16.png title=Canada pairs=1000:31600,1002:31602\n"
            "flag 20 image=BMU-Territory.png large=BMU-Territory64.png medium=BMU-Territory64.png "
            "small=BMU-Territory16.png title=Bermuda (Territory of the United Kingdom) pairs=1000:32000,1009:32009\n"
            "folder 60001 image=All.png large=All.png medium=All.png small=All16.png title= pairs=1000:6030100 "
            "members=16,20\n"
            "folder 64001 image=Photos.png large=Photos.png medium=Photos.png small=Photos16.png title= "
            "pairs=1000:6430100 members=\n"
            "folder 60008 image=Americas.png large=Americas.png medium=Americas.png small=Americas16.png title= "
            "pairs=1000:6030800 members=20,16\n"
            "file 0 CAN-National.png size=5 offset=" + fileStart + "\n"
            "file 1 All.png size=0 offset=" + secondFile + "\n"
            "words 5\n"
            "expand-all 16,20,20,16\n");
}

TEST(FlagpackListTest, UnreadableFilesListNothingAndAMissingArgumentIsAUsageError) {
  TempDir dir;
  writeFile(dir / "junk", std::string("not an archive"));
  for (const std::string& file : {(dir / "junk").string(), (dir / "missing").string()}) {
    ToolRun run = flagpack("list " + file);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "words 0\nexpand-all \n");
  }
  EXPECT_EQ(flagpack("list").status, 2);
}


TEST(FlagpackListTest, TitlesArePrintedAsUtf8OrAsStoredWithRaw) {
  TempDir dir;
  pack::ArchiveWriter w;
  w.head("Flags");
  w.flag({16, 0, "ALA-Territory.png", "ALA-Territory64.png", "ALA-Territory64.png", "ALA-Territory16.png",
          {{1000, 31600}}});
  w.words({{0, 0, 0, "English"}, {0, 31600, 2, "\xC5land \x80"}});  // Åland €, in code page 1252
  const std::string path = (dir / "flags.archive").string();
  writeFile(path, w.archive());
  struct Case {
    const char* options;
    const char* title;
  };
  const Case cases[] = {{"", "title=\xC3\x85land \xE2\x82\xAC pairs"}, {"--raw ", "title=\xC5land \x80 pairs"}};
  for (const Case& c : cases) {
    ToolRun run = flagpack(std::string("list ") + c.options + path);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find(c.title), std::string::npos) << c.options << run.output;
  }
  EXPECT_EQ(flagpack("list --raw").status, 2);
}

}  // namespace
}  // namespace wavenel::test
