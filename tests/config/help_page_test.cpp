#include <QHeaderView>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeWidget>
#include <vector>

#include "config/dialog_templates.h"
#include "config/help_about_pages.h"
#include "config/rich_text.h"
#include "dialog_fixture.h"
#include "shell/command_table.h"

namespace wavenel::test {
namespace {

class HelpPageTest : public DialogTest {};

TEST_F(HelpPageTest, DeliveredTextGivesARowPerHelpLineOfTheCommandTable) {
  auto dialog = openDialog(kHelpPage);
  auto* table = control<QTreeWidget>(*dialog->pageWindow(kHelpPage), kHelpKeyList);
  ASSERT_NE(table, nullptr);
  std::vector<HelpLine> lines;
  for (const CommandRow& row : kCommandTable)
    if (!row.help.keys.empty()) lines.push_back(row.help);
  ASSERT_EQ(table->topLevelItemCount(), static_cast<int>(lines.size()));
  EXPECT_EQ(table->columnCount(), 3);
  for (int i = 0; i < table->topLevelItemCount(); ++i) {
    EXPECT_EQ(table->topLevelItem(i)->text(1).toStdString(), lines[std::size_t(i)].keys);
    EXPECT_EQ(table->topLevelItem(i)->text(2).toStdString(), lines[std::size_t(i)].text);
  }
  EXPECT_EQ(table->topLevelItem(0)->text(1), "Esc");
  EXPECT_EQ(table->topLevelItem(0)->text(2), "Exits out of all dialogues, and the program");
  EXPECT_EQ(table->topLevelItem(0)->text(0), "");
  EXPECT_EQ(table->headerItem()->text(1), "Keys");
  EXPECT_EQ(table->headerItem()->text(2), "Functions");
  EXPECT_EQ(table->header()->sectionSize(0), 0);
  EXPECT_EQ(table->header()->sectionSize(1), 160);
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
