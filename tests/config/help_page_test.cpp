#include <QHeaderView>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeWidget>

#include "config/dialog_templates.h"
#include "config/help_about_pages.h"
#include "config/rich_text.h"
#include "dialog_fixture.h"

namespace wavenel::test {
namespace {

class HelpPageTest : public DialogTest {};

TEST_F(HelpPageTest, DeliveredTextGivesFourteenRows) {
  auto dialog = openDialog(kHelpPage);
  auto* table = control<QTreeWidget>(*dialog->pageWindow(kHelpPage), kHelpKeyList);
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
