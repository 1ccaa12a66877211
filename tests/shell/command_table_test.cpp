// The accelerator table, the help text and the command table tell the
// same story: every key sends a command of the table, every command has a
// key, and every key the help text lists does what its line says.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "platform/accelerators.h"
#include "shell/command_table.h"

namespace wavenel::test {
namespace {

std::vector<Accelerator> programAccelerators() {
  auto bytes = ResourceModule::program().find("ACCELERATOR", 140);
  return bytes ? parseAccelerators(*bytes) : std::vector<Accelerator>{};
}

TEST(CommandTableTest, EveryKeySendsACommandOfTheTableAndEveryCommandHasAKey) {
  const std::vector<Accelerator> table = programAccelerators();
  ASSERT_FALSE(table.empty());
  std::set<std::uint16_t> bound;
  for (const Accelerator& a : table) {
    EXPECT_NE(findCommand(a.command), nullptr) << "key " << a.key << " sends " << a.command;
    bound.insert(a.command);
  }
  for (const CommandRow& row : kCommandTable) EXPECT_TRUE(bound.count(row.id)) << row.name << " has no key";
}

TEST(CommandTableTest, TheHelpTextListsKeysThatDoWhatItSays) {
  struct Case {
    std::string key;     // as the help text names it
    std::uint16_t vk;    // the virtual key
    Command command;     // what its line describes
  };
  const Case cases[] = {
      {"Esc", 0x1B, kCmdExit}, {"Spacebar", 0x20, kCmdFlags}, {"A", 'A', kCmdAbout},  {"C", 'C', kCmdWind},
      {"D", 'D', kCmdDrop},    {"F", 'F', kCmdFullScreen},    {"H", 'H', kCmdHelp},   {"I", 'I', kCmdFlagInfo},
      {"M", 'M', kCmdMouseExit}, {"N", 'N', kCmdNext},        {"R", 'R', kCmdRestore}, {"S", 'S', kCmdStatistics},
      {"V", 'V', kCmdView},    {"W", 'W', kCmdWireframe},
  };
  auto help = ResourceModule::program().find("RCDATA", "HELPTEXT");
  ASSERT_TRUE(help);
  std::istringstream lines(std::string(help->begin(), help->end()));
  const std::vector<Accelerator> table = programAccelerators();
  std::size_t listed = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    const std::string key = line.substr(0, line.find('\t'));
    const Case* c = nullptr;
    for (const Case& k : cases)
      if (k.key == key) c = &k;
    ASSERT_NE(c, nullptr) << "the help text lists " << key << ", which this test does not know";
    ++listed;
    EXPECT_EQ(findVirtualKeyCommand(table, c->vk, 0), c->command) << key;
    const CommandRow* row = findCommand(c->command);
    ASSERT_NE(row, nullptr) << key;
    EXPECT_FALSE(row->tuningOnly) << key << " is listed for everyone but needs the tuning mode";
  }
  EXPECT_EQ(listed, std::size(cases));
}

// The keys that step a value repeat when held; switches, dialogs and the
// end of the saver never do, and only tuning commands step.
TEST(CommandTableTest, OnlyTuningStepsRepeatWhenHeld) {
  for (const CommandRow& row : kCommandTable) {
    EXPECT_EQ(row.repeatsWhenHeld, row.step != 0) << row.name;
    if (row.repeatsWhenHeld) {
      EXPECT_TRUE(row.tuningOnly) << row.name;
    }
  }
}

}  // namespace
}  // namespace wavenel::test
