#include "platform/accelerators.h"
#include "shell/command_table.h"

#include <gtest/gtest.h>

namespace wavenel::test {
namespace {

TEST(AcceleratorsTest, TheProgramsTableMapsKeysToCommands) {
  auto bytes = ResourceModule::program().find("ACCELERATOR", 140);
  ASSERT_TRUE(bytes);
  const std::vector<Accelerator> table = parseAccelerators(*bytes);
  constexpr std::uint16_t shift = Accelerator::kShift, ctrl = Accelerator::kControl, alt = Accelerator::kAlt;
  struct Case {
    std::uint16_t key, modifiers, command;
  };
  const Case cases[] = {
      {0x1B, 0, 40004},                   // Esc
      {'A', 0, 40000},  {0x70, 0, 40000},  // A and F1
      {'S', 0, 40003},  {'S', ctrl, 40023},
      {0x24, shift | ctrl | alt, 40121},  // the tuning switch
      {'8', 0, 40076},  {'8', shift, 40079},
      {0x27, 0, 40096},                   // Right
      {'G', shift | ctrl | alt, 40047},
  };
  for (const Case& c : cases) EXPECT_EQ(findVirtualKeyCommand(table, c.key, c.modifiers), c.command) << c.key;
  EXPECT_FALSE(findVirtualKeyCommand(table, 'A', ctrl));
  EXPECT_FALSE(findVirtualKeyCommand(table, 0x24, 0));
  EXPECT_EQ(findCharacterCommand(table, '['), 40104);
  EXPECT_EQ(findCharacterCommand(table, '\\'), 40122);
  EXPECT_EQ(findCharacterCommand(table, '\''), 40105);
  EXPECT_FALSE(findCharacterCommand(table, 'A'));
}

TEST(AcceleratorsTest, TheHelpTextHasItsExactSize) {
  auto help = ResourceModule::program().find("rcdata", "helptext");
  ASSERT_TRUE(help);
  std::size_t size = 0;  // each help line: keys, tab, text, CR LF
  for (const CommandRow& row : kCommandTable)
    if (!row.help.keys.empty()) size += row.help.keys.size() + 1 + row.help.text.size() + 2;
  EXPECT_EQ(help->size(), size);
  EXPECT_EQ(help->data()[help->size()], 0);  // the table adds a terminator beyond the size
}

}  // namespace
}  // namespace wavenel::test
