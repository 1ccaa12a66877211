#include <gtest/gtest.h>

#include "dialog/help_text.h"
#include "dialog/rtf_reader.h"

namespace wavenel::test {
namespace {

TEST(HelpText, SplitsKeysAndFunctions) {
  const std::string_view text = "Esc\tExit\r\n\r\n\r\nA\t\tAbout\r\nW\tWire\r\nZ";
  std::vector<HelpRow> rows = splitHelpText(text);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].keys, "Esc");
  EXPECT_EQ(rows[1].function, "About");
  EXPECT_EQ(rows[2].keys, "W");  // "Z" has no function and is left out
  EXPECT_TRUE(splitHelpText("").empty());
}

TEST(RtfReader, ReadsTheInformationSubset) {
  RtfDocument doc = readRtf("{\\rtf \\deftab360 \\fi-360\\li360 \\b  Name:\\b0  \\par \\tab Aurelia\\par"
                            "\\b  Motto:\\b0  \\par \\tab Caf\\'e9 \\{sic\\} \\\\ end\\par} ");
  EXPECT_EQ(doc.defaultTab, 360);
  ASSERT_EQ(doc.paragraphs.size(), 4u);
  const RtfParagraph& label = doc.paragraphs[0];
  EXPECT_EQ(label.firstIndent, -360);
  EXPECT_EQ(label.leftIndent, 360);
  ASSERT_EQ(label.runs.size(), 2u);
  EXPECT_TRUE(label.runs[0].bold);
  EXPECT_EQ(label.runs[0].text, " Name:");
  EXPECT_FALSE(label.runs[1].bold);
  EXPECT_EQ(doc.paragraphs[1].runs[0].text, "\tAurelia");
  EXPECT_EQ(doc.paragraphs[3].runs[0].text, "\tCaf\xE9 {sic} \\ end");
}

TEST(RtfReader, GroupsScopeFormattingAndDestinationsAreDropped) {
  RtfDocument doc = readRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\*\\generator x;}plain {\\b bold} plain\\par}}}");
  ASSERT_EQ(doc.paragraphs.size(), 1u);
  const auto& runs = doc.paragraphs[0].runs;
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].text, "plain ");
  EXPECT_TRUE(runs[1].bold);
  EXPECT_EQ(runs[1].text, "bold");
  EXPECT_FALSE(runs[2].bold);
  // Cut texts end without harm.
  for (const char* cut : {"{\\rtf \\b", "{\\rtf \\'", "{\\rtf \\'4", "\\", "{{{{", "\\fi-"}) readRtf(cut);
}

}  // namespace
}  // namespace wavenel::test
