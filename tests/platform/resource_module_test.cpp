#include "platform/resource_module.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace wavenel::test {
namespace {

TEST(ResourceModuleTest, FindsByTypeAndNameIgnoringCaseOrByNumber) {
  ResourceModule program = ResourceModule::program();
  EXPECT_EQ(program.loadString(420), "Wavenel");
  EXPECT_TRUE(program.find("string", 420));
  EXPECT_TRUE(program.find("String", "420"));
  EXPECT_FALSE(program.find("STRING", 9999));
  EXPECT_FALSE(program.find("RCDATA", 420));
  EXPECT_EQ(program.loadString(420, 4), "Wav");  // cut to the buffer
  EXPECT_TRUE(program.isProgram());
}

TEST(ResourceModuleTest, AMissingLanguageModuleIsNone) {
  EXPECT_FALSE(ResourceModule::open("/nonexistent/FLAGS_Language.so"));
}

TEST(CodePageTest, Cp1252RoundTripsThroughUtf8) {
  const std::string cp = "C\xF4te d'Ivoire \x80 \x93quoted\x94";
  const std::string utf8 = cp1252ToUtf8(cp);
  EXPECT_EQ(utf8, "C\xC3\xB4te d'Ivoire \xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D");
  EXPECT_EQ(utf8ToCp1252(utf8), cp);
  EXPECT_EQ(utf8ToCp1252("\xE4\xB8\xAD"), "?");  // outside the code page
}

}  // namespace
}  // namespace wavenel::test
