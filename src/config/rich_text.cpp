#include "config/rich_text.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include "dialog/rtf_reader.h"
#include "platform/codepage.h"

namespace wavenel {

void fillDocument(QTextDocument& document, const RtfDocument& rtf) {
  document.clear();
  QTextOption option = document.defaultTextOption();
  option.setTabStopDistance(twipsToPixels(rtf.defaultTab));
  document.setDefaultTextOption(option);
  QTextCursor cursor(&document);
  bool first = true;
  for (const RtfParagraph& paragraph : rtf.paragraphs) {
    QTextBlockFormat block;
    block.setLeftMargin(twipsToPixels(paragraph.leftIndent));
    block.setTextIndent(twipsToPixels(paragraph.firstIndent));
    if (first) cursor.setBlockFormat(block);
    else cursor.insertBlock(block);
    first = false;
    for (const RtfRun& run : paragraph.runs) {
      QTextCharFormat format;
      format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
      cursor.insertText(QString::fromStdString(cp1252ToUtf8(run.text)), format);
    }
  }
}

void showRtf(QTextDocument& document, const char* rtf) { fillDocument(document, readRtf(rtf ? rtf : "")); }

}  // namespace wavenel
