#include "config/help_about_pages.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QTextBrowser>
#include <QTreeWidget>

#include "config/dialog_templates.h"
#include "dialog/link_target.h"

namespace wavenel {
namespace {

QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

Qt::Alignment alignmentOf(ColumnAlign align) {
  return align == ColumnAlign::Centre ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

void setUpHelpPage(QWidget& page) {
  auto* table = control<QTreeWidget>(page, kHelpKeyList);
  if (!table) return;
  table->clear();
  const std::optional<std::vector<HelpRow>> rows = helpRows();
  if (!rows) {
    table->setColumnCount(0);
    table->setHeaderHidden(true);
    return;
  }
  QStringList titles;
  for (const HelpColumn& column : kHelpColumns) titles << QString::fromUtf8(translated(column.title));
  table->setColumnCount(static_cast<int>(titles.size()));
  table->setHeaderLabels(titles);
  for (int c = 0; c < table->columnCount(); ++c)
    table->headerItem()->setTextAlignment(c, alignmentOf(kHelpColumns[c].align));
  for (const HelpRow& row : *rows) {
    auto* item = new QTreeWidgetItem(table, {QString(), fromUtf8(row.keys), fromUtf8(row.function)});
    item->setTextAlignment(1, alignmentOf(kHelpColumns[1].align));
  }
  QHeaderView* header = table->header();
  header->setMinimumSectionSize(0);
  header->setSectionsMovable(false);
  for (int c = 0; c < table->columnCount(); ++c) {
    if (kHelpColumns[c].width < 0) continue;
    header->resizeSection(c, kHelpColumns[c].width);
    header->setSectionResizeMode(c, QHeaderView::Fixed);
  }
  header->setStretchLastSection(true);  // the functions fill the rest, at least as wide as their header
}

AboutPage::AboutPage(QWidget& page, std::function<void()> link) : QObject(&page), page_(page) {
  if (auto* version = control<QAbstractButton>(page, kVersionButton))
    connect(version, &QAbstractButton::clicked, this, [this] {
      switchBuildDisplay();
      showBuild();
    });
  if (auto* linkButton = control<QAbstractButton>(page, kLinkButton))
    connect(linkButton, &QAbstractButton::clicked, this, std::move(link));
}

void AboutPage::setUp() {
  const AboutTexts texts = aboutTexts();
  if (auto* link = control<QAbstractButton>(page_, kLinkButton)) {
    link->setText(fromUtf8(texts.link));
    link->setVisible(linkAddress().has_value());
  }
  if (auto* notice = control<QLabel>(page_, kNoticeLabel)) notice->setText(fromUtf8(texts.notice));
  if (auto* credits = control<QTextBrowser>(page_, kCreditsText)) credits->setPlainText(fromUtf8(texts.credits));
  showBuild();
}

void AboutPage::showBuild() {
  if (auto* label = control<QLabel>(page_, kBuildLabel)) label->setText(buildLabel());
}

}  // namespace wavenel
