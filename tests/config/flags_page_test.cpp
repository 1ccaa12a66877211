#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QSlider>
#include <QTest>
#include <QTextEdit>
#include <cstdlib>
#include <filesystem>

#include "config/dialog_look.h"
#include "config/dialog_templates.h"
#include "config/flags_page.h"
#include "dialog_fixture.h"
#include "library/texts.h"
#include "photos/photo_folder.h"
#include "settings/settings.h"

namespace wavenel::test {
namespace {
namespace fs = std::filesystem;

constexpr std::int32_t A = 1, B = 2, C = 3, D = 4;

class FlagsPageTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    dialog = openDialog(kFlagsPage, nullptr, nullptr, [this](const PhotoChooserRequest& r) {
      asked = r;
      return chosen;
    });
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    page = dialog->flagsPage();
  }
  void TearDown() override {
    dialog.reset();
    DialogTest::TearDown();
  }

  QListView& list(ListKind kind) { return page->list(kind); }
  QModelIndex index(ListKind kind, int row) { return list(kind).model()->index(row, 0); }
  // Where an item sits in its list's viewport, once the list has laid its items out.
  QPoint centreOf(ListKind kind, int row) {
    list(kind).doItemsLayout();
    return list(kind).visualRect(index(kind, row)).center();
  }
  void select(ListKind kind, int row) { list(kind).setCurrentIndex(index(kind, row)); }
  int selectedSetRow() {
    auto rows = list(ListKind::Set).selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
  }
  std::vector<std::string> setTitles() {
    std::vector<std::string> titles;
    for (int r = 0; r < list(ListKind::Set).model()->rowCount(); ++r)
      titles.push_back(index(ListKind::Set, r).data().toString().toStdString());
    return titles;
  }
  std::vector<QString> folderTitles() {
    std::vector<QString> titles;
    for (int r = 0; r < list(ListKind::Folder).model()->rowCount(); ++r)
      titles.push_back(index(ListKind::Folder, r).data().toString());
    return titles;
  }
  // Where a set entry sits, in the set list's viewport.
  // A real double-click: the first click presses the item, the second doubles it.
  void doubleClick(ListKind kind, int row) {
    const QPoint at = centreOf(kind, row);
    QTest::mouseClick(list(kind).viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list(kind).viewport(), Qt::LeftButton, {}, at);
  }
  QPoint setItemCentre(int row) { return centreOf(ListKind::Set, row); }
  // As a drag ends over the set list: it enters (which makes the list the
  // drop target), moves and is dropped.
  void sendDrop(QPoint at, std::int32_t id) {
    QMimeData mime;
    mime.setData(kRecordMimeType, QByteArray::number(id));
    QWidget* viewport = list(ListKind::Set).viewport();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    ASSERT_TRUE(drop.isAccepted());
  }
  void click(int id) { control<QAbstractButton>(*dialog->pageWindow(kFlagsPage), id)->click(); }

  std::unique_ptr<SettingsDialog> dialog;
  FlagsPage* page = nullptr;
  PhotoChooserRequest asked;
  std::vector<std::string> chosen;
};

TEST_F(FlagsPageTest, ListsFoldersAndSelectsTheStoredFolder) {
  EXPECT_EQ(folderTitles(), (std::vector<QString>{"All", "My Photos", "Bonus", "Americas", "Asia", "Africa",
                                                  "Europe", "Oceania"}));
  settings().selectedFolder = 3;
  auto second = openDialog(kFlagsPage);
  QListView& folders = second->flagsPage()->list(ListKind::Folder);
  EXPECT_EQ(folders.currentIndex().row(), 3);
  QListView& flags = second->flagsPage()->list(ListKind::Flag);
  EXPECT_EQ(flags.model()->rowCount(), 4);  // the Americas
  EXPECT_EQ(flags.currentIndex().row(), 0);
  // The flag list answers with no text; its items draw themselves.
  EXPECT_FALSE(flags.model()->index(0, 0).data().isValid());
  EXPECT_EQ(settings().selectedFolder, 3);
}

// The archive names its folders in English; a German user reads them in German.
class GermanFlagsPageTest : public DialogTest {
 protected:
  void TearDown() override {
    initTexts(dir.path());
    DialogTest::TearDown();
  }
};

TEST_F(GermanFlagsPageTest, ListsTheFoldersInTheUsersLanguage) {
  initTexts(WAVENEL_PROGRAM_DIR, {"de"});
  ASSERT_EQ(textLanguage(), "de");
  auto dialog = openDialog(kFlagsPage);
  QAbstractItemModel& folders = *dialog->flagsPage()->list(ListKind::Folder).model();
  std::vector<QString> titles;
  for (int r = 0; r < folders.rowCount(); ++r) titles.push_back(folders.index(r, 0).data().toString());
  EXPECT_EQ(titles, (std::vector<QString>{"Alle", "Meine Fotos", "Bonus", "Amerika", "Asien", "Afrika", "Europa",
                                          "Ozeanien"}));
  // Longer words than the English ones, and none cut off by its cell.
  QListView& view = dialog->flagsPage()->list(ListKind::Folder);
  view.doItemsLayout();
  const QFontMetrics bold(DialogFonts().control);
  for (int r = 0; r < folders.rowCount(); ++r)
    EXPECT_GE(view.visualRect(folders.index(r, 0)).width(), bold.horizontalAdvance(titles[r]) + 4)
        << titles[r].toStdString();
}

TEST_F(FlagsPageTest, SelectingAFolderListsItsFlagsAndShowsInformation) {
  select(ListKind::Folder, 0);
  EXPECT_EQ(list(ListKind::Flag).model()->rowCount(), kFixtureFlags);
  select(ListKind::Flag, 4);
  const QString info = control<QTextEdit>(*dialog->pageWindow(kFlagsPage), kInformationPane)->toPlainText();
  EXPECT_TRUE(info.contains("Estmark")) << info.toStdString();
  EXPECT_TRUE(info.contains("Capital:")) << info.toStdString();
}

TEST_F(FlagsPageTest, InsertingGoesBeforeTheSelectedEntry) {
  select(ListKind::Set, 1);  // B of A, B, C
  select(ListKind::Folder, 0);
  doubleClick(ListKind::Flag, D - 1);
  EXPECT_EQ(flagSet(), (std::vector<std::int32_t>{A, D, B, C}));
  EXPECT_EQ(selectedSetRow(), 1);
  // Duplicates are allowed; Insert puts in the selected flag again.
  select(ListKind::Flag, D - 1);
  QTest::keyClick(&list(ListKind::Flag), Qt::Key_Insert);
  EXPECT_EQ(flagSet(), (std::vector<std::int32_t>{A, D, D, B, C}));
  // A folder goes in by Insert too.
  select(ListKind::Folder, 2);
  QTest::keyClick(&list(ListKind::Folder), Qt::Key_Insert);
  EXPECT_EQ(flagSet(), (std::vector<std::int32_t>{A, kBonus, D, D, B, C}));
}

TEST_F(FlagsPageTest, ArrowButtonsAppendWithoutSelectionAndRemoveTheSelected) {
  list(ListKind::Set).selectionModel()->clearSelection();
  select(ListKind::Folder, 0);
  select(ListKind::Flag, D - 1);
  list(ListKind::Set).selectionModel()->clearSelection();
  click(kInsertButton);
  EXPECT_EQ(flagSet(), (std::vector<std::int32_t>{A, B, C, D}));
  EXPECT_EQ(selectedSetRow(), 3);
  select(ListKind::Set, 1);
  click(kRemoveButton);
  EXPECT_EQ(flagSet(), (std::vector<std::int32_t>{A, C, D}));
  EXPECT_EQ(selectedSetRow(), 1);  // the entry that moved up into the gap
  QTest::keyClick(&list(ListKind::Set), Qt::Key_Delete);
  EXPECT_EQ(flagSet(), (std::vector<std::int32_t>{A, D}));
  doubleClick(ListKind::Set, 0);
  EXPECT_EQ(flagSet(), (std::vector<std::int32_t>{D}));
  list(ListKind::Set).selectionModel()->clearSelection();
  click(kRemoveButton);  // nothing selected: nothing happens
  EXPECT_EQ(flagSet(), (std::vector<std::int32_t>{D}));
}

TEST_F(FlagsPageTest, DraggingMovesAndRemovesSetEntries) {
  // B dragged off the set list and released elsewhere.
  ASSERT_TRUE(page->beginDrag(ListKind::Set, 1));
  EXPECT_EQ(flagSet(), (std::vector<std::int32_t>{A, C}));
  setFlagSet({A, B, C});
  dialog.reset();
  dialog = openDialog(kFlagsPage);
  dialog->show();
  page = dialog->flagsPage();
  // C dropped onto A's item.
  std::optional<std::int32_t> dragged = page->beginDrag(ListKind::Set, 2);
  ASSERT_EQ(dragged, C);
  sendDrop(setItemCentre(0), *dragged);
  EXPECT_EQ(flagSet(), (std::vector<std::int32_t>{C, A, B}));
  EXPECT_EQ(selectedSetRow(), 0);
  // Released on the list's empty space: the record goes last.
  dragged = page->beginDrag(ListKind::Set, 0);
  sendDrop(QPoint(5, list(ListKind::Set).viewport()->height() - 3), *dragged);
  EXPECT_EQ(flagSet(), (std::vector<std::int32_t>{A, B, C}));
}

TEST_F(FlagsPageTest, DraggingFromTheCatalogueInsertsAtTheDrop) {
  select(ListKind::Folder, 0);
  std::optional<std::int32_t> dragged = page->beginDrag(ListKind::Flag, 9);
  ASSERT_EQ(dragged, 10);
  sendDrop(setItemCentre(1), *dragged);
  EXPECT_EQ(flagSet(), (std::vector<std::int32_t>{A, 10, B, C}));
  dragged = page->beginDrag(ListKind::Folder, 3);
  ASSERT_EQ(dragged, kAmericas);
  sendDrop(setItemCentre(0), *dragged);
  EXPECT_EQ(flagSet(), (std::vector<std::int32_t>{kAmericas, A, 10, B, C}));
  // A drop of a record that has gone is ignored.
  page->dropOnSet(setItemCentre(0), 59999);
  EXPECT_EQ(flagSet().size(), 5u);
}

TEST_F(FlagsPageTest, ARecordWithoutIconsCannotBeDragged) {
  CatalogRecord plain;
  plain.id = 40;
  plain.largeIcon = plain.mediumIcon = plain.smallIcon = "Missing.png";
  appendRecord(std::move(plain));
  list(ListKind::Set).selectionModel()->clearSelection();
  page->insertRecord(40);
  EXPECT_EQ(flagSet(), (std::vector<std::int32_t>{A, B, C, 40}));
  EXPECT_FALSE(page->beginDrag(ListKind::Set, 3));
  EXPECT_EQ(flagSet(), (std::vector<std::int32_t>{A, B, C, 40}));
  EXPECT_TRUE(page->beginDrag(ListKind::Set, 0));  // the others still drag
}

TEST_F(FlagsPageTest, DelaySliderAndRandomOrder) {
  auto* slider = control<QSlider>(*dialog->pageWindow(kFlagsPage), kDelaySlider);
  auto* label = control<QLabel>(*dialog->pageWindow(kFlagsPage), kDelayLabel);
  EXPECT_EQ(slider->minimum(), 8);
  EXPECT_EQ(slider->maximum(), 600);
  struct Case {
    int position;
    const char* shown;
  };
  for (Case c : {Case{600, "10m  0s"}, Case{8, "0m  8s"}, Case{90, "1m 30s"}}) {
    slider->setValue(c.position);
    EXPECT_EQ(label->text(), c.shown);
    EXPECT_EQ(settings().switchDelay, c.position);
    EXPECT_EQ(delayText(c.position), c.shown);
  }
  click(kRandomOrder);
  EXPECT_EQ(settings().randomizeFlags, 1);
  click(kRandomOrder);
  EXPECT_EQ(settings().randomizeFlags, 0);
}

TEST_F(FlagsPageTest, MyPhotosSwitchesToThePhotoListWithAddAndRemove) {
  QWidget& flagsPage = *dialog->pageWindow(kFlagsPage);
  select(ListKind::Folder, 0);
  EXPECT_FALSE(page->photoMode());
  EXPECT_TRUE(list(ListKind::Flag).isVisible());
  EXPECT_FALSE(list(ListKind::Photo).isVisible());
  select(ListKind::Folder, 1);
  EXPECT_TRUE(page->photoMode());
  EXPECT_FALSE(list(ListKind::Flag).isVisible());
  EXPECT_TRUE(list(ListKind::Photo).isVisible());
  EXPECT_TRUE(findControl(flagsPage, kAddPhotos)->isVisible());
  EXPECT_TRUE(findControl(flagsPage, kRemovePhoto)->isVisible());
  EXPECT_EQ(list(ListKind::Photo).model()->rowCount(), 0);

  const fs::path source = dir / "pictures";
  fs::create_directories(source);
  writeFile(source / "beach.png", pngBytes(paintedFlag(1, 40, 30)));
  writeFile(source / "hill.PNG", pngBytes(paintedFlag(2, 20, 10)));
  chosen = {source.string(), "beach.png", "hill.PNG"};
  click(kAddPhotos);
  EXPECT_EQ(asked.filterName, "Pictures");
  EXPECT_EQ(asked.filterPattern, "*.JPG;*.PNG;*.HEIC;*.HEIF;*.AVIF;*.WEBP");
  EXPECT_TRUE(asked.multipleFiles);
  ASSERT_EQ(list(ListKind::Photo).model()->rowCount(), 2);
  EXPECT_TRUE(fs::exists(fs::path(photoFolderPath()) / "hill.PNG"));

  // "<" in photo mode puts in the selected photo.
  select(ListKind::Photo, 0);
  const std::int32_t first = index(ListKind::Photo, 0).data(Qt::UserRole).toInt();
  list(ListKind::Set).selectionModel()->clearSelection();
  click(kInsertButton);
  EXPECT_EQ(flagSet().back(), first);

  const QString removed = index(ListKind::Photo, 0).data().toString();
  click(kRemovePhoto);
  ASSERT_EQ(list(ListKind::Photo).model()->rowCount(), 1);
  EXPECT_NE(index(ListKind::Photo, 0).data().toString(), removed);
  list(ListKind::Photo).selectionModel()->clearSelection();
  click(kRemovePhoto);  // nothing selected
  EXPECT_EQ(list(ListKind::Photo).model()->rowCount(), 1);

  select(ListKind::Folder, 0);
  EXPECT_FALSE(findControl(flagsPage, kAddPhotos)->isVisible());
}

// A photo's name comes from the file system in UTF-8 and is shown as it
// is, in the photo list and in the set list, never read as code page 1252.
TEST_F(FlagsPageTest, APhotoNameWithAccentsShowsItsOwnLetters) {
  const std::string name = "\xC3\xB1" "and\xC3\xBA \xC3\xA9t\xC3\xA9.png";  // ñandú été.png
  const fs::path source = dir / "pictures";
  fs::create_directories(source);
  writeFile(source / fs::path(name), pngBytes(paintedFlag(1, 40, 30)));
  select(ListKind::Folder, 1);
  chosen = {source.string(), name};
  click(kAddPhotos);
  ASSERT_EQ(list(ListKind::Photo).model()->rowCount(), 1);
  const QString shown = QString::fromUtf8(name + " (40x30x8)");
  EXPECT_EQ(index(ListKind::Photo, 0).data().toString(), shown);
  if (const char* folder = std::getenv("WAVENEL_SNAPSHOT_DIR"))
    dialog->grab().save(QString::fromStdString((fs::path(folder) / "flags_page_accented_photo.png").string()));
  select(ListKind::Photo, 0);
  list(ListKind::Set).selectionModel()->clearSelection();
  click(kInsertButton);
  EXPECT_EQ(QString::fromStdString(setTitles().back()), shown);
}

// Past the first 500 photos the list's last line says how many were left
// out. It is no photo: selecting it, double-clicking it, "<", Remove and a
// drag from it leave the set and the folder as they were.
TEST_F(FlagsPageTest, TheLeftOutLineOfThePhotoListIsNoPhoto) {
  const fs::path folder(photoFolderPath());
  fs::create_directories(folder);
  for (std::size_t i = 0; i < kMaxPhotos + 2; ++i) writeFile(folder / ("p" + std::to_string(1000 + i) + ".jpg"), std::string());
  clearPhotos();
  scanPhotos(photoFolderPath());
  select(ListKind::Folder, 1);
  const int rows = list(ListKind::Photo).model()->rowCount();
  ASSERT_EQ(rows, static_cast<int>(kMaxPhotos) + 1);
  const int last = rows - 1;
  EXPECT_EQ(index(ListKind::Photo, last).data().toString(), "2 more pictures are left out: only the first 500 are taken");
  const std::vector<std::int32_t> set = flagSet();
  list(ListKind::Photo).scrollTo(index(ListKind::Photo, last));
  doubleClick(ListKind::Photo, last);
  EXPECT_EQ(list(ListKind::Photo).currentIndex().row(), last);
  EXPECT_TRUE(control<QTextEdit>(*dialog->pageWindow(kFlagsPage), kInformationPane)->toPlainText().isEmpty());
  click(kInsertButton);
  EXPECT_FALSE(page->beginDrag(ListKind::Photo, last));
  click(kRemovePhoto);
  EXPECT_EQ(flagSet(), set);
  EXPECT_EQ(list(ListKind::Set).model()->rowCount(), static_cast<int>(set.size()));
  EXPECT_EQ(list(ListKind::Photo).model()->rowCount(), rows);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
            static_cast<std::ptrdiff_t>(kMaxPhotos + 2));
}

// Photo ids follow the photo folder and are given anew by each change to
// it; the set list shows the change at once: the removed photo leaves it,
// the others stay.
TEST_F(FlagsPageTest, RemovingAPhotoTakesItOutOfTheSetListAtOnce) {
  const fs::path source = dir / "pictures";
  fs::create_directories(source);
  writeFile(source / "beach.png", pngBytes(paintedFlag(1, 40, 30)));
  writeFile(source / "hill.png", pngBytes(paintedFlag(2, 20, 10)));
  writeFile(source / "lake.png", pngBytes(paintedFlag(3, 30, 20)));
  select(ListKind::Folder, 1);
  chosen = {source.string(), "beach.png", "hill.png", "lake.png"};
  click(kAddPhotos);
  ASSERT_EQ(list(ListKind::Photo).model()->rowCount(), 3);
  auto photoTitle = [&](int row) { return index(ListKind::Photo, row).data().toString().toStdString(); };
  const std::string beach = photoTitle(0), hill = photoTitle(1), lake = photoTitle(2);
  list(ListKind::Set).selectionModel()->clearSelection();
  for (int row : {0, 1, 2}) {
    select(ListKind::Photo, row);
    list(ListKind::Set).selectionModel()->clearSelection();
    click(kInsertButton);
  }
  const std::string a = fixtureTitle(A), b = fixtureTitle(B), c = fixtureTitle(C);
  ASSERT_EQ(setTitles(), (std::vector<std::string>{a, b, c, beach, hill, lake}));

  for (int row = 0; row < 3; ++row)
    if (photoTitle(row) == hill) select(ListKind::Photo, row);
  click(kRemovePhoto);
  EXPECT_EQ(setTitles(), (std::vector<std::string>{a, b, c, beach, lake}));
  EXPECT_EQ(flagSet().size(), 5u);
  for (int row = 0; row < 2; ++row)
    if (photoTitle(row) == beach) select(ListKind::Photo, row);
  click(kRemovePhoto);
  EXPECT_EQ(setTitles(), (std::vector<std::string>{a, b, c, lake}));
  EXPECT_EQ(flagSet(), (std::vector<std::int32_t>{A, B, C, kFirstPhotoId}));
}

}  // namespace
}  // namespace wavenel::test
