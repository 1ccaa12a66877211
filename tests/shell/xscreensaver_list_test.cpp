// Wavenel's entry in XScreenSaver's list: the text of ~/.xscreensaver as
// the step rewrites it, the step on real files, and the dialog's offer.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "shell/xscreensaver_entry.h"
#include "shell/xscreensaver_list.h"
#include "support/temp_dir.h"

namespace wavenel::test {
namespace {
namespace fs = std::filesystem;

constexpr const char* kCommand = "wavenel --root";
constexpr const char* kPad = "\t\t\t\t\t\t\t\t      \\";  // the settings' first programs line
// An app-defaults file's list among its other resources.
const std::string kDefaultList = "*programs:\t\\\n\t\tmaze --root\t\\n\\\n- GL:\t\tsuperquadrics --root\t\\n\n";
const std::string kAppDefaults = "*mode:\trandom\n" + kDefaultList + "\n*hacks.maze.name: Maze\n";
const std::string kDefaultEntries = "\t\tmaze --root\t\\n\\\n- GL:\t\tsuperquadrics --root\t\\n\n";

std::string entry(const std::string& eol = "\n") { return programsEntryLine(kCommand, eol); }

TEST(XScreenSaverListTest, TheEntryGoesFirstAndEveryOtherLineStays) {
  const std::string header =
      "# XScreenSaver Preferences File\n"
      "# Written by wavenel --add-to-xscreensaver: XScreenSaver's default list of\n"
      "# screen savers with Wavenel's at its top. Every setting not given here keeps\n"
      "# XScreenSaver's default; xscreensaver-settings writes them all when it saves.\n\n";
  struct Case {
    const char* name;
    std::optional<std::string> file;
    std::string expected;
  };
  const Case cases[] = {
      {"no file: the default list under the entry", std::nullopt,
       header + "programs:\t\\\n" + entry() + kDefaultEntries},
      {"as xscreensaver-settings writes it",
       "timeout:\t0:10:00\nprograms:\t\t\\\n\t\tmaze --root\t\\n\\\n\nmode:\trandom\n",
       "timeout:\t0:10:00\nprograms:\t\t\\\n" + entry() + "\t\tmaze --root\t\\n\\\n\nmode:\trandom\n"},
      {"the list is the last resource, no final line end", "mode:\tone\nprograms:\t\\\n\tmaze --root \\n",
       "mode:\tone\nprograms:\t\\\n" + entry() + "\tmaze --root \\n"},
      {"a value on the first line", "programs:\t/opt/x/maze --root\nmode:\tone\n",
       std::string("programs:") + kPad + "\n" + entry() + "\t\t\t\t/opt/x/maze --root\nmode:\tone\n"},
      {"an empty list", "programs:\nmode:\tone\n",
       std::string("programs:") + kPad + "\n" + entry() + "\nmode:\tone\n"},
      {"no list: the default one is appended", "timeout:\t0:20:00\n",
       "timeout:\t0:20:00\n\nprograms:\t\\\n" + entry() + kDefaultEntries},
      {"CRLF line ends stay", "timeout:\t0:10:00\r\nprograms:\t\\\r\n\tmaze --root \\n\\\r\n\r\n",
       "timeout:\t0:10:00\r\nprograms:\t\\\r\n" + entry("\r\n") + "\tmaze --root \\n\\\r\n\r\n"},
  };
  const std::string defaults = defaultProgramsResource(kAppDefaults).value();
  EXPECT_EQ(defaults, kDefaultList.substr(1));
  for (const Case& c : cases) {
    if (c.file) {
      EXPECT_EQ(wavenelEntry(*c.file), ListEntry::Missing) << c.name;
    }
    const std::string result = withWavenelEntry(c.file, defaults, kCommand);
    EXPECT_EQ(result, c.expected) << c.name;
    EXPECT_EQ(wavenelEntry(result), ListEntry::Present) << c.name;
  }
  // Columns as xscreensaver-settings writes them: the command at 32, "\n\" at 76.
  EXPECT_EQ(entry(), "  GL: \t\t\t\twavenel --root\t\t\t\t    \\n\\\n");
}

TEST(XScreenSaverListTest, AnEntryThatNamesWavenelInAnyFormCounts) {
  struct Case {
    const char* list;
    ListEntry state;
  };
  const Case cases[] = {
      {"programs:\t\\\n  GL: \t\twavenel --root --wind gusty\t\\n\\\n\n", ListEntry::Present},
      {"programs:\t\\\n\tmaze --root \\n\\\n\t/usr/libexec/xscreensaver/wavenel --root \\n\\\n\n", ListEntry::Present},
      {"programs:\t\\\n- GL:\t\twavenel --root\t\\n\\\n\n", ListEntry::Disabled},
      {"programs:\t\\\n-\t\twavenel --root\t\\n\\\n\t\twavenel -root \\n\n", ListEntry::Present},
      {"programs:\t\\\n  GL: \"Flags\" wavenel --root \\n\\\n\n", ListEntry::Present},
      {"programs:\t\\\n\t'/my saver/wavenel' --root \\n\n", ListEntry::Present},
      {"xscreensaver.programs: wavenel --root\n", ListEntry::Present},
      {"programs:\t\\\n\twavenelish --root \\n\\\n\tmaze -text wavenel \\n\n", ListEntry::Missing},
      {"! programs: wavenel --root\nmode:\twavenel\n", ListEntry::Missing},
      {"textLiteral:\tsome \\\nprograms: wavenel --root\n", ListEntry::Missing},
      {"", ListEntry::Missing},
  };
  for (const Case& c : cases) EXPECT_EQ(wavenelEntry(c.list), c.state) << c.list;
}

class XScreenSaverFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files.initFile = dir / ".xscreensaver";
    files.backup = dir / ".xscreensaver.bak-wavenel";
    files.appDefaults = dir / "XScreenSaver";
    files.offeredMarker = dir / "config" / "xscreensaver-offered";
    files.command = kCommand;
    files.daemonReload.clear();  // no daemon of another test is told anything
    writeFile(files.appDefaults, kAppDefaults);
  }
  std::string read(const fs::path& path) {
    const std::vector<unsigned char> bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
  }
  TempDir dir;
  XScreenSaverFiles files;
};

TEST_F(XScreenSaverFilesTest, TheStepAddsOnceKeepsABackupAndWritesThroughALink) {
  // A list kept in a dotfiles folder, linked from home.
  const std::string old = "timeout:\t0:20:00\nprograms:\t\\\n\tmaze --root \\n\\\n\n";
  fs::create_directories(dir / "dotfiles");
  writeFile(dir / "dotfiles" / "xscreensaver", old);
  fs::create_symlink(dir / "dotfiles" / "xscreensaver", files.initFile);

  const ListChange first = addToXScreenSaver(files);
  EXPECT_TRUE(first.ok && first.changed);
  EXPECT_TRUE(fs::is_symlink(files.initFile));
  const std::string added = read(dir / "dotfiles" / "xscreensaver");
  EXPECT_EQ(added, withWavenelEntry(old, "", kCommand));
  EXPECT_EQ(read(files.backup), old);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_NE(first.lines.front().find(files.backup.string()), std::string::npos) << first.lines.front();

  const ListChange second = addToXScreenSaver(files);
  EXPECT_TRUE(second.ok);
  EXPECT_FALSE(second.changed);
  ASSERT_EQ(second.lines.size(), 1u);
  EXPECT_NE(second.lines[0].find("already"), std::string::npos) << second.lines[0];
  EXPECT_EQ(read(dir / "dotfiles" / "xscreensaver"), added);
  EXPECT_EQ(read(files.backup), old);  // the backup is still the file before the step
}

TEST_F(XScreenSaverFilesTest, ANewFileHoldsTheDefaultListAndASwitchedOffEntryIsLeftAlone) {
  ASSERT_TRUE(addToXScreenSaver(files).changed);
  const std::string created = read(files.initFile);
  EXPECT_EQ(created.find("*programs"), std::string::npos);
  EXPECT_NE(created.find("superquadrics --root"), std::string::npos);
  EXPECT_FALSE(fs::exists(files.backup));  // there was nothing to keep

  const std::string off = "programs:\t\\\n- GL:\t\twavenel --root\t\\n\\\n\n";
  writeFile(files.initFile, off);
  const ListChange change = addToXScreenSaver(files);
  EXPECT_FALSE(change.changed);
  ASSERT_EQ(change.lines.size(), 1u);
  EXPECT_NE(change.lines[0].find("switched off"), std::string::npos) << change.lines[0];
  EXPECT_EQ(read(files.initFile), off);
}

// Questions and messages the offer shows, answered by the test.
struct ScriptedBoxes {
  explicit ScriptedBoxes(bool answer) {
    setQuestionPresenter([this, answer](const MessageBoxRequest& r) {
      questions.push_back(r);
      return answer;
    });
    setMessagePresenter([this](const MessageBoxRequest& r) { messages.push_back(r); });
  }
  ~ScriptedBoxes() {
    setQuestionPresenter({});
    setMessagePresenter({});
  }
  std::vector<MessageBoxRequest> questions, messages;
};

TEST_F(XScreenSaverFilesTest, TheOfferComesOnceToAUserWithXScreenSaverWhoseListLacksWavenel) {
  const OfferFacts user{true, false};
  struct Case {
    const char* name;
    OfferFacts facts;
  };
  for (const Case& c : {Case{"no XScreenSaver", {false, false}}, Case{"root", {true, true}}}) {
    ScriptedBoxes boxes(true);
    EXPECT_FALSE(offerXScreenSaverEntry(files, c.facts)) << c.name;
    EXPECT_TRUE(boxes.questions.empty()) << c.name;
  }
  {
    ScriptedBoxes boxes(false);  // No
    EXPECT_FALSE(offerXScreenSaverEntry(files, user));
    ASSERT_EQ(boxes.questions.size(), 1u);
    EXPECT_EQ(boxes.questions[0].text, "Add Wavenel to XScreenSaver's list of screen savers?");
    EXPECT_EQ(boxes.questions[0].buttons, QuestionButtons::YesNo);
    EXPECT_FALSE(fs::exists(files.initFile));
    EXPECT_FALSE(offerXScreenSaverEntry(files, user));  // asked once only
    EXPECT_EQ(boxes.questions.size(), 1u);
  }
  fs::remove(files.offeredMarker);
  {
    ScriptedBoxes boxes(true);  // Yes
    EXPECT_TRUE(offerXScreenSaverEntry(files, user));
    EXPECT_EQ(currentEntry(files), ListEntry::Present);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].icon, MessageIcon::Information);
    EXPECT_NE(boxes.messages[0].text.find("xscreensaver-settings"), std::string::npos) << boxes.messages[0].text;
  }
  // Defaults that already list Wavenel (a system-wide edit): nothing to offer.
  fs::remove(files.offeredMarker);
  fs::remove(files.initFile);
  writeFile(files.appDefaults, "*programs:\t\\\n  GL:\twavenel --root \\n\n");
  EXPECT_FALSE(shouldOfferXScreenSaver(files, user));
}

}  // namespace
}  // namespace wavenel::test
