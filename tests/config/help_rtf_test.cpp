#include <QHeaderView>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeWidget>

#include "config/dialog_templates.h"
#include "config/help_about_pages.h"
#include "config/help_text.h"
#include "config/rich_text.h"
#include "config/rtf_reader.h"
#include "dialog_fixture.h"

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

class HelpPageTest : public DialogTest {};

TEST_F(HelpPageTest, DeliveredTextGivesFourteenRows) {
  auto dialog = openDialog(kHelpPage);
  auto* table = control<QTreeWidget>(*dialog->pageWindow(kHelpPage), kCommandTable);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->topLevelItemCount(), 14);
  EXPECT_EQ(table->columnCount(), 3);
  EXPECT_EQ(table->topLevelItem(0)->text(1), "Esc");
  EXPECT_EQ(table->topLevelItem(0)->text(2), "Exits out of all dialogues, and the program");
  EXPECT_EQ(table->topLevelItem(13)->text(1), "W");
  EXPECT_EQ(table->topLevelItem(0)->text(0), "");
  EXPECT_EQ(table->headerItem()->text(1), "Keys");
  EXPECT_EQ(table->headerItem()->text(2), "Functions");
  EXPECT_EQ(table->header()->sectionSize(0), 0);
  EXPECT_EQ(table->header()->sectionSize(1), 160);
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

class RichTextTest : public DialogTest {};

TEST_F(RichTextTest, ParagraphsBecomeIndentedBlocks) {
  QTextDocument document;
  showRtf(document, "{\\rtf \\deftab360 \\fi-360\\li360 \\b  Name:\\b0  \\par \\tab Caf\\'e9\\par} ");
  EXPECT_EQ(document.toPlainText(), QString::fromUtf8(" Name: \n\tCaf\xC3\xA9"));
  const QTextBlock first = document.firstBlock();
  EXPECT_EQ(first.blockFormat().leftMargin(), 24);
  EXPECT_EQ(first.blockFormat().textIndent(), -24);
  EXPECT_EQ(document.defaultTextOption().tabStopDistance(), 24);
}

}  // namespace
}  // namespace wavenel::test
