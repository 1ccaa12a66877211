#include "config/help_about_pages.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QTextBrowser>
#include <QTreeWidget>

#include "config/dialog_templates.h"
#include "dialog/help_text.h"
#include "library/texts.h"
#include "platform/codepage.h"

namespace wavenel {
namespace {

constexpr std::uint32_t kNoticeText = 431, kNewsText = 434;

QString fromCp1252(std::string_view text) { return QString::fromStdString(cp1252ToUtf8(text)); }

// Shown when the program carries no credits text of its own.
constexpr const char* kBuiltInCredits =
    "Flag artwork: public-domain flag images from the region-flags collection.\n"
    "Decoding: libpng and the IJG libjpeg (libjpeg-turbo); zlib.\n"
    "Display and drawing: SDL 2, SDL_ttf, Mesa and libepoxy; this dialog: Qt 6.\n"
    "Fonts: Liberation fonts (SIL Open Font License).";

QString creditsText() {
  for (const ResourceModule* module : {&languageModule(), &programModule()})
    if (auto bytes = module->find("RCDATA", "CREDITS"); bytes && !bytes->empty())
      return fromCp1252(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  return kBuiltInCredits;
}

}  // namespace

bool& buildDisplay() {
  static bool on = false;
  return on;
}

void setUpHelpPage(QWidget& page) {
  auto* table = control<QTreeWidget>(page, kCommandTable);
  if (!table) return;
  table->clear();
  auto text = languageModule().find("RCDATA", "HELPTEXT");
  if (!text) {
    table->setColumnCount(0);
    table->setHeaderHidden(true);
    return;
  }
  table->setColumnCount(3);
  table->setHeaderLabels({"I", "Keys", "Functions"});
  table->headerItem()->setTextAlignment(0, Qt::AlignCenter);
  table->headerItem()->setTextAlignment(1, Qt::AlignCenter);
  table->headerItem()->setTextAlignment(2, Qt::AlignLeft | Qt::AlignVCenter);
  for (const HelpRow& row :
       splitHelpText(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()))) {
    auto* item = new QTreeWidgetItem(table, {QString(), fromCp1252(row.keys), fromCp1252(row.function)});
    item->setTextAlignment(1, Qt::AlignCenter);
  }
  QHeaderView* header = table->header();
  header->setMinimumSectionSize(0);
  header->setSectionsMovable(false);
  header->resizeSection(0, 0);
  header->setSectionResizeMode(0, QHeaderView::Fixed);
  header->resizeSection(1, 160);
  header->setSectionResizeMode(1, QHeaderView::Fixed);
  header->setStretchLastSection(true);  // the functions fill the rest, at least as wide as their header
}

AboutPage::AboutPage(QWidget& page, std::function<void()> link) : QObject(&page), page_(page) {
  if (auto* version = control<QAbstractButton>(page, kVersionButton))
    connect(version, &QAbstractButton::clicked, this, [this] {
      buildDisplay() = !buildDisplay();
      showBuild();
    });
  if (auto* linkButton = control<QAbstractButton>(page, kLinkButton))
    connect(linkButton, &QAbstractButton::clicked, this, std::move(link));
}

void AboutPage::setUp() {
  if (auto* link = control<QAbstractButton>(page_, kLinkButton))
    link->setText(fromCp1252(text(kNewsText, "Visit the #0Wavenel# web site for news")));
  if (auto* notice = control<QLabel>(page_, kNoticeLabel)) notice->setText(fromCp1252(text(kNoticeText, "")));
  if (auto* credits = control<QTextBrowser>(page_, kCreditsText)) credits->setPlainText(creditsText());
  showBuild();
}

void AboutPage::showBuild() {
  if (auto* label = control<QLabel>(page_, kBuildLabel)) label->setText(buildDisplay() ? kBuildText : "");
}

}  // namespace wavenel
