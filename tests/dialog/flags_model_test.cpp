#include <filesystem>
#include <functional>

#include "dialog/dialog_model_fixture.h"
#include "dialog/flags_model.h"
#include "dialog/record_icons.h"
#include "image/image_png_writer.h"
#include "dialog/table_controls.h"
#include "dialog/table_lists.h"
#include "library/flag_catalog.h"
#include "photos/photo_folder.h"
#include "settings/settings.h"

namespace wavenel::test {
namespace {
namespace fs = std::filesystem;

class FlagsModelTest : public DialogModelTest {};

TEST(DelayText, MinutesAndBlankPaddedSeconds) {
  struct Case {
    int seconds;
    const char* shown;
  };
  for (Case c : {Case{600, "10m  0s"}, Case{8, "0m  8s"}, Case{90, "1m 30s"}, Case{599, "9m 59s"}})
    EXPECT_EQ(delayText(c.seconds), c.shown) << c.seconds;
}

TEST(ListBehaviour, OnlyTheSetListTakesEntriesOut) {
  for (ListKind kind : {ListKind::Folder, ListKind::Flag, ListKind::Photo}) {
    EXPECT_TRUE(behaviourOf(kind).insertKeyInserts);
    EXPECT_FALSE(behaviourOf(kind).deleteKeyRemoves || behaviourOf(kind).doubleClickRemoves ||
                 behaviourOf(kind).dragRemovesEntry);
  }
  const ListBehaviour& set = behaviourOf(ListKind::Set);
  EXPECT_FALSE(set.insertKeyInserts);
  EXPECT_TRUE(set.deleteKeyRemoves && set.doubleClickRemoves && set.dragRemovesEntry);
  EXPECT_EQ(insertSource(true), ListKind::Photo);
  EXPECT_EQ(insertSource(false), ListKind::Flag);
}

TEST_F(FlagsModelTest, FoldersAndTheirMembersInCatalogueOrder) {
  EXPECT_EQ(folderIds(), (std::vector<std::int32_t>{kFolderAll, kFolderMyPhotos, kPairFolder}));
  EXPECT_EQ(folderMembers(kPairFolder), (std::vector<std::int32_t>{3, 4}));
  EXPECT_EQ(folderMembers(kFolderAll).size(), static_cast<std::size_t>(kModelFlags));
  EXPECT_TRUE(isPhotoFolder(kFolderMyPhotos));
  EXPECT_FALSE(isPhotoFolder(kFolderAll));
}

// The set starts as 1, 2, 3 in every case.
TEST_F(FlagsModelTest, EditingTheSetByRows) {
  struct Case {
    const char* what;
    int row;
    std::int32_t id;
    int newRow;
    std::vector<std::int32_t> set;
  };
  for (const Case& c : {Case{"before the second", 1, 4, 1, {1, 4, 2, 3}}, Case{"before the first", 0, 5, 0, {5, 1, 2, 3}},
                        Case{"no row: appended", -1, 4, 3, {1, 2, 3, 4}}, Case{"past the end: appended", 9, 4, 3, {1, 2, 3, 4}},
                        Case{"a duplicate", 0, 3, 0, {3, 1, 2, 3}}, Case{"a folder", 2, kPairFolder, 2, {1, 2, kPairFolder, 3}}}) {
    setFlagSet({1, 2, 3});
    EXPECT_EQ(insertIntoSet(c.row, c.id), c.newRow) << c.what;
    EXPECT_EQ(flagSet(), c.set) << c.what;
  }
  setFlagSet({1, 2, 3});
  EXPECT_TRUE(removeFromSetAt(1));
  EXPECT_EQ(flagSet(), (std::vector<std::int32_t>{1, 3}));
  EXPECT_FALSE(removeFromSetAt(2));
  EXPECT_FALSE(removeFromSetAt(-1));
  EXPECT_TRUE(replaceInSet(0, 6));
  EXPECT_FALSE(replaceInSet(0, 6));  // already so: no change to show
  EXPECT_FALSE(replaceInSet(5, 6));
  EXPECT_EQ(flagSet(), (std::vector<std::int32_t>{6, 3}));
  EXPECT_EQ(setIdAt(1), 3);
  EXPECT_EQ(setIdAt(2), -1);
  EXPECT_EQ(setRows(), 2);
}

TEST_F(FlagsModelTest, OneDragAtATimeAndOnlyOfARecordWithItsIcon) {
  RecordDrag drag;
  EXPECT_EQ(drag.begin(2), 2);
  EXPECT_FALSE(drag.begin(3));  // one runs already
  EXPECT_EQ(drag.drop(2), 2);
  EXPECT_FALSE(drag.active());
  EXPECT_FALSE(drag.begin(kFlagWithoutIcons));
  EXPECT_FALSE(drag.begin(59999));  // no such record
  EXPECT_EQ(drag.begin(kPairFolder), kPairFolder);
  drag.end();  // released elsewhere
  EXPECT_EQ(drag.begin(1), 1);
  EXPECT_FALSE(drag.drop(59999));  // the record went during the drag
  EXPECT_FALSE(drag.active());
}

// An icon is made from its picture decoded near the icon's size: a large
// picture of one-pixel black and white squares gives grey icons (its area
// average), where a pixel copy of the whole picture would give specks.
TEST_F(FlagsModelTest, AnIconOfALargePictureIsDecodedNearTheIconsSize) {
  Bitmap picture(1600, 1200);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u);
  const std::string path = (dir / "large.png").string();
  ASSERT_TRUE(writePngFile(picture, path));
  CatalogRecord large;
  large.id = 59000;
  large.largeIcon = large.mediumIcon = large.smallIcon = path.c_str();
  appendRecord(large);
  for (IconSize size : {IconSize::Large, IconSize::Medium, IconSize::Small}) {
    const Bitmap* icon = recordIcon(*findRecord(large.id), size);
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->width(), iconPixels(size));
    for (int y = 0; y < icon->height(); ++y)
      for (int x = 0; x < icon->width(); ++x) {
        const std::uint32_t green = icon->pixel(x, y) >> 8 & 0xFF;
        ASSERT_TRUE(green > 100 && green < 155) << iconPixels(size) << " px icon at " << x << "," << y << ": " << green;
      }
  }
  unlinkRecord(large.id);
}

TEST_F(FlagsModelTest, TheDelaySliderAndRandomOrderWriteTheLiveSettings) {
  TableControls controls;
  settings().switchDelay = 5;  // below the slider's range: kept until the slider moves
  settings().randomizeFlags = 1;
  FlagsPageModel model(controls);
  model.setUp();
  EXPECT_EQ(controls.at(kDelaySlider).low, kMinDelay);
  EXPECT_EQ(controls.at(kDelaySlider).high, kMaxDelay);
  EXPECT_EQ(controls.at(kDelayLabel).text, "0m  5s");
  EXPECT_TRUE(controls.at(kRandomOrder).checked);
  EXPECT_EQ(settings().switchDelay, 5);
  controls.setPosition(kDelaySlider, 90);
  model.delayMoved(90);
  EXPECT_EQ(settings().switchDelay, 90);
  EXPECT_EQ(controls.at(kDelayLabel).text, "1m 30s");
  controls.controls[kRandomOrder].checked = false;
  model.randomOrderClicked();
  EXPECT_EQ(settings().randomizeFlags, 0);
  settings().switchDelay = 40;
  model.commandDone();  // any command of the page reads the slider back
  EXPECT_EQ(settings().switchDelay, 90);
  EXPECT_EQ(model.delayPosition(), 90);
  model.folderChosen(2);
  EXPECT_EQ(settings().selectedFolder, 2);
}

TEST_F(FlagsModelTest, InformationTextsOfRecords) {
  EXPECT_NE(std::string(informationOf(1)).find("Land 1"), std::string::npos) << informationOf(1);
  EXPECT_STREQ(informationOf(59999), "");
}

// Photos keep their place in the set through a renumbering of the photo
// folder; a photo whose file went leaves the set.
TEST_F(FlagsModelTest, SetEntriesFollowTheirPhotoFiles) {
  const fs::path folder = photoFolderPath();
  fs::create_directories(folder);
  for (const char* name : {"beach.png", "hill.png", "lake.png"}) writeFile(folder / name, solidPng(20, 10, 9));
  clearPhotos();
  scanPhotos(folder.string());
  ASSERT_EQ(photos().table.size(), 3u);
  auto idOf = [](const std::string& name) {
    for (const Photo& p : photos().table)
      if (fs::path(p.path).filename() == name) return p.id;
    return -1;
  };
  const std::vector<PhotoItem> items = photoItems();
  ASSERT_EQ(items.size(), 3u);
  for (std::size_t k = 0; k < items.size(); ++k) {
    EXPECT_EQ(items[k].id, kFirstPhotoId + static_cast<std::int32_t>(k));
    EXPECT_NE(items[k].title.find("(20x10x"), std::string::npos) << items[k].title;  // "name (WxHxD)"
  }
  setFlagSet({1, idOf("hill.png"), 2, idOf("lake.png"), idOf("beach.png")});
  const std::vector<std::string> files = setPhotoFiles();
  EXPECT_TRUE(files[0].empty());
  EXPECT_EQ(fs::path(files[1]).filename(), "hill.png");
  removePhoto(idOf("hill.png"), folder.string());
  const std::vector<PhotoRenumbering> changes = renumberedPhotos(files);
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].row, 4);  // from the last row up, so that removals keep the rows above
  EXPECT_EQ(changes[0].id, idOf("beach.png"));
  EXPECT_EQ(changes[1].row, 3);
  EXPECT_EQ(changes[1].id, idOf("lake.png"));
  EXPECT_EQ(changes[2].row, 1);
  EXPECT_FALSE(changes[2].id);
}

// What the user does to the lists, as both toolkits report it, from the
// set 1, 2, 3 with the folder All shown. The set list always shows the set.
TEST_F(FlagsModelTest, TheListsEditTheSetAsTheUserDoes) {
  using Key = FlagListsModel::Key;
  struct Case {
    const char* what;
    int selectedEntry;  // in the set list, before
    std::function<void(FlagListsModel&, TableLists&)> act;
    std::vector<std::int32_t> set;
    int selectedAfter;
  };
  const Case cases[] = {
      {"a double-click on a flag goes before the selected entry", 1,
       [](FlagListsModel& m, TableLists&) { m.doubleClicked(ListKind::Flag, 3); }, {1, 4, 2, 3}, 1},
      {"\"<\" without a selected entry appends the selected flag", -1,
       [](FlagListsModel& m, TableLists& l) {
         l.selectRow(ListKind::Flag, 4);
         m.command(kInsertButton);
       },
       {1, 2, 3, 5}, 3},
      {"Insert on the folder list puts the folder in", 0,
       [](FlagListsModel& m, TableLists& l) {
         l.selectRow(ListKind::Folder, 2);
         m.keyPressed(ListKind::Folder, Key::Insert);
       },
       {kPairFolder, 1, 2, 3}, 0},
      {"Delete on the set takes the entry out and selects the next", 1,
       [](FlagListsModel& m, TableLists&) { m.keyPressed(ListKind::Set, Key::Delete); }, {1, 3}, 1},
      {"Delete on the flag list and Insert on the set do nothing", 2,
       [](FlagListsModel& m, TableLists&) {
         EXPECT_FALSE(m.keyPressed(ListKind::Flag, Key::Delete));
         EXPECT_FALSE(m.keyPressed(ListKind::Set, Key::Insert));
       },
       {1, 2, 3}, 2},
      {"\"V\" takes the last entry out and leaves none selected", 2,
       [](FlagListsModel& m, TableLists&) { m.command(kRemoveButton); }, {1, 2}, -1},
      {"an entry dragged off the set is gone", -1,
       [](FlagListsModel& m, TableLists&) {
         ASSERT_EQ(m.beginDrag(ListKind::Set, 1), 2);
         m.endDrag();
       },
       {1, 3}, -1},
      {"an entry dropped on the first goes before it", -1,
       [](FlagListsModel& m, TableLists&) {
         ASSERT_EQ(m.beginDrag(ListKind::Set, 2), 3);
         m.dropOnSet(0, 3);
       },
       {3, 1, 2}, 0},
      {"a flag dropped on the empty space goes last", -1,
       [](FlagListsModel& m, TableLists&) {
         ASSERT_EQ(m.beginDrag(ListKind::Flag, 5), 6);
         m.dropOnSet(-1, 6);
       },
       {1, 2, 3, 6}, 3},
      {"a flag without icons is not dragged", -1,
       [](FlagListsModel& m, TableLists&) { EXPECT_FALSE(m.beginDrag(ListKind::Flag, kFlagWithoutIcons - 1)); },
       {1, 2, 3}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setFlagSet({1, 2, 3});
    TableControls controls;
    TableLists lists;
    FlagListsModel model(controls, lists, {});
    model.setUp();
    EXPECT_EQ(lists.rows(ListKind::Set), flagSet());
    EXPECT_EQ(lists.selected(ListKind::Set), 2);  // the last entry
    model.selectFolder(0);
    model.itemSelected(ListKind::Folder, 0);
    ASSERT_EQ(lists.rows(ListKind::Flag).size(), static_cast<std::size_t>(kModelFlags));
    lists.selected(ListKind::Set) = c.selectedEntry;
    c.act(model, lists);
    EXPECT_EQ(flagSet(), c.set);
    EXPECT_EQ(lists.rows(ListKind::Set), c.set);
    EXPECT_EQ(lists.selected(ListKind::Set), c.selectedAfter);
  }
}

// "My Photos" shows the photo list with Add and Remove in place of the flags.
TEST_F(FlagsModelTest, ThePhotoFolderSwitchesThePageToItsPhotos) {
  TableControls controls;
  TableLists lists;
  FlagListsModel model(controls, lists, {});
  model.setUp();
  model.itemSelected(ListKind::Folder, 1);
  EXPECT_TRUE(model.photoMode());
  EXPECT_FALSE(controls.at(kFlagList).visible);
  for (int id : {kPhotoList, kAddPhotos, kRemovePhoto}) EXPECT_TRUE(controls.at(id).visible) << id;
  EXPECT_EQ(settings().selectedFolder, 1);
  model.itemSelected(ListKind::Folder, 0);
  EXPECT_FALSE(model.photoMode());
  EXPECT_TRUE(controls.at(kFlagList).visible);
  EXPECT_FALSE(controls.at(kPhotoList).visible);
}

}  // namespace
}  // namespace wavenel::test
