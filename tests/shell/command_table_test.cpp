// The accelerator table, the help text and the command table tell the
// same story: every key sends a command of the table, every command has a
// key, the help text is the table's help lines, and every key it lists
// does what its line says.

#include <gtest/gtest.h>

#include <optional>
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

// A key as a help line names it ("Esc", "Ctrl+S", "F1"): its virtual key
// and modifiers.
struct NamedKey {
  std::uint16_t vk = 0;
  std::uint16_t modifiers = 0;
};
std::optional<NamedKey> keyNamed(std::string name) {
  NamedKey key;
  if (name.rfind("Ctrl+", 0) == 0) {
    key.modifiers |= Accelerator::kControl;
    name.erase(0, 5);
  }
  const std::pair<const char*, std::uint16_t> named[] = {{"Esc", 0x1B}, {"Spacebar", 0x20}, {"F1", 0x70}};
  for (const auto& [text, vk] : named)
    if (name == text) key.vk = vk;
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') key.vk = static_cast<std::uint16_t>(name[0]);
  if (!key.vk) return std::nullopt;
  return key;
}

// The program's help text is the command table's help lines, in order;
// each key a line names sends that line's command; and every command for
// everyone that does something is listed (the tuning switch stays hidden).
TEST(CommandTableTest, TheHelpTextIsTheTablesHelpLinesAndListsEveryCommandForEveryone) {
  auto help = ResourceModule::program().find("RCDATA", "HELPTEXT");
  ASSERT_TRUE(help);
  std::string expected;
  for (const CommandRow& row : kCommandTable)
    if (!row.help.keys.empty()) expected.append(row.help.keys).append("\t").append(row.help.text).append("\r\n");
  EXPECT_EQ(std::string(help->begin(), help->end()), expected);

  const std::vector<Accelerator> table = programAccelerators();
  for (const CommandRow& row : kCommandTable) {
    const bool doesSomething = row.shell != ShellAction::None || row.scene != SceneAction::None;
    const bool forEveryone = !row.tuningOnly && row.shell != ShellAction::Tuning;
    EXPECT_EQ(!row.help.keys.empty(), forEveryone && doesSomething) << row.name;
    std::istringstream keys{std::string(row.help.keys)};
    for (std::string name; std::getline(keys, name, ',');) {
      name.erase(0, name.find_first_not_of(' '));
      const std::optional<NamedKey> key = keyNamed(name);
      ASSERT_TRUE(key) << row.name << ": the help names a key this test does not know: " << name;
      EXPECT_EQ(findVirtualKeyCommand(table, key->vk, key->modifiers), row.id) << row.name << ": " << name;
    }
  }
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
