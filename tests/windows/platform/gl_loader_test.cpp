// The loader's rules, with lookups made up in the test: no context needed.
#include "platform/win32/gl_loader.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using wavenel::gl::Proc;
using wavenel::win32::contextCommand;
using wavenel::win32::loadCommands;

void firstCommand() {}
void secondCommand() {}

Proc fromNumber(std::intptr_t value) { return reinterpret_cast<Proc>(value); }

TEST(GlLoader, ContextAnswersThatMeanNoneBecomeNull) {
  struct Case {
    std::intptr_t answer;
    bool kept;
  };
  const Case cases[] = {{0, false}, {1, false}, {2, false}, {3, false}, {-1, false}, {4, true}, {-2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(contextCommand(fromNumber(c.answer)), c.kept ? fromNumber(c.answer) : nullptr);
  }
  EXPECT_EQ(contextCommand(&firstCommand), &firstCommand);
}

TEST(GlLoader, ReportsOnlyMissingRequiredCommands) {
  const std::array<const char*, 4> names{"glFirst", "glAbsent", "glSecond", "glAbsentExtension"};
  const std::map<std::string, Proc> known{{"glFirst", &firstCommand}, {"glSecond", &secondCommand}};
  std::array<Proc, 4> table{};
  table[1] = &secondCommand;  // left from an earlier context: cleared

  const auto missing = loadCommands(names, table, 3, [&](const char* name) -> Proc {
    const auto found = known.find(name);
    return found == known.end() ? nullptr : found->second;
  });

  EXPECT_THAT(missing, testing::ElementsAre("glAbsent"));
  EXPECT_EQ(table[0], &firstCommand);
  EXPECT_EQ(table[1], nullptr);
  EXPECT_EQ(table[2], &secondCommand);
  EXPECT_EQ(table[3], nullptr);
}

}  // namespace
