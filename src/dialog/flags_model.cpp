#include "dialog/flags_model.h"

#include <cstdio>
#include <iterator>
#include <utility>

#include "dialog/record_icons.h"
#include "library/flag_catalog.h"
#include "photos/photo_folder.h"
#include "library/texts.h"
#include "settings/settings.h"

namespace wavenel {
namespace {

SetCursor entryAt(int row) {
  auto& ids = catalog().flagSet.ids;
  if (row < 0 || row >= static_cast<int>(ids.size())) return std::nullopt;
  return std::next(ids.begin(), row);
}

// The file of a photo id; empty for flags and folders.
std::string photoFile(std::int32_t id) {
  for (const Photo& photo : photos().table)
    if (photo.id == id) return photo.path;
  return {};
}

std::optional<std::int32_t> photoIdOf(const std::string& file) {
  for (const Photo& photo : photos().table)
    if (photo.path == file) return photo.id;
  return std::nullopt;
}

}  // namespace

std::string delayText(int seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%dm %2ds", seconds / 60, seconds % 60);
  return text;
}

std::vector<std::int32_t> folderIds() {
  std::vector<std::int32_t> ids;
  FolderCursor cursor;
  for (std::int32_t id = nextFolder(cursor); id != -1; id = nextFolder(cursor)) ids.push_back(id);
  return ids;
}

std::vector<std::int32_t> folderMembers(std::int32_t folderId) {
  std::vector<std::int32_t> members;
  MemberCursor cursor;
  for (std::int32_t m = nextMember(folderId, cursor); m != -1; m = nextMember(folderId, cursor)) members.push_back(m);
  return members;
}

bool isPhotoFolder(std::int32_t folderId) { return folderId == kFolderMyPhotos; }

std::vector<PhotoItem> photoItems() {
  std::vector<PhotoItem> items;
  for (int k = 0; k < static_cast<int>(photos().table.size()); ++k) {
    CatalogRecord* record = findRecord(kFirstPhotoId + k);
    items.push_back({record ? recordTitle(*record) : "NULL", kFirstPhotoId + k});
  }
  if (photos().leftOut > 0) items.push_back({leftOutText(photos().leftOut), 0});
  return items;
}

bool joinsSet(std::int32_t id) { return findRecord(id) != nullptr; }

int setRows() { return static_cast<int>(catalog().flagSet.ids.size()); }

std::int32_t setIdAt(int row) {
  SetCursor entry = entryAt(row);
  return entry ? **entry : -1;
}

int insertIntoSet(int row, std::int32_t id) {
  SetCursor before = entryAt(row);
  const int at = before ? row : setRows();
  insertInSet(id, before);
  return at;
}

bool removeFromSetAt(int row) {
  SetCursor entry = entryAt(row);
  if (!entry) return false;
  removeFromSet(entry);
  return true;
}

bool replaceInSet(int row, std::int32_t id) {
  SetCursor entry = entryAt(row);
  if (!entry || **entry == id) return false;
  **entry = id;
  return true;
}

std::vector<std::string> setPhotoFiles() {
  std::vector<std::string> files;
  for (int row = 0; row < setRows(); ++row) files.push_back(photoFile(setIdAt(row)));
  return files;
}

std::vector<PhotoRenumbering> renumberedPhotos(const std::vector<std::string>& files) {
  std::vector<PhotoRenumbering> changes;
  for (int row = static_cast<int>(files.size()) - 1; row >= 0; --row) {
    const std::string& file = files[static_cast<std::size_t>(row)];
    if (!file.empty()) changes.push_back({row, photoIdOf(file)});
  }
  return changes;
}

const char* informationOf(std::int32_t id) {
  CatalogRecord* record = findRecord(id);
  return record ? recordInformation(*record) : "";
}

void FlagsPageModel::setUp() {
  const SaverSettings& s = settings();
  settingUp_ = true;
  controls_.setText(kDelayLabel, delayText(s.switchDelay));
  controls_.setRange(kDelaySlider, kMinDelay, kMaxDelay);
  controls_.setPosition(kDelaySlider, s.switchDelay);
  controls_.setChecked(kRandomOrder, s.randomizeFlags != 0);
  settingUp_ = false;
}

void FlagsPageModel::delayMoved(int position) {
  if (settingUp_) return;
  settings().switchDelay = position;
  controls_.setText(kDelayLabel, delayText(position));
}

void FlagsPageModel::randomOrderClicked() { settings().randomizeFlags = controls_.checked(kRandomOrder) ? 1 : 0; }

void FlagsPageModel::commandDone() { settings().switchDelay = controls_.position(kDelaySlider); }

void FlagsPageModel::folderChosen(int row) { settings().selectedFolder = row; }

std::optional<std::int32_t> RecordDrag::begin(std::int32_t id) {
  if (active_) return std::nullopt;
  CatalogRecord* record = findRecord(id);
  if (!record || !recordIcon(*record, IconSize::Medium)) return std::nullopt;
  active_ = true;
  return id;
}

std::optional<std::int32_t> RecordDrag::drop(std::int32_t id) {
  active_ = false;
  if (!findRecord(id)) return std::nullopt;
  return id;
}

FlagListsModel::FlagListsModel(PageControls& controls, ListControls& lists, PhotoChooser chooser)
    : controls_(controls), lists_(lists), chooser_(std::move(chooser)), page_(controls) {}

FlagListsModel::~FlagListsModel() { setPhotoListView(nullptr); }

void FlagListsModel::setUp() {
  page_.setUp();
  lists_.setItems(ListKind::Folder, folderIds());
  std::vector<std::int32_t> set;
  for (int row = 0; row < setRows(); ++row) set.push_back(setIdAt(row));
  lists_.setItems(ListKind::Set, set);
  if (!set.empty()) lists_.selectRow(ListKind::Set, setRows() - 1);
  PhotoListView& photoList = lists_.photoList();
  photoList.deleteAllItems();
  const std::vector<PhotoItem> items = photoItems();
  for (std::size_t k = 0; k < items.size(); ++k) photoList.insertItem(static_cast<int>(k), items[k].title, items[k].id);
  setPhotoListView(&photoList);
  lists_.showInformation("");
  setPhotoMode(false);
  setUpDone_ = true;
}

void FlagListsModel::selectFolder(int row) {
  if (row >= 0 && row < static_cast<int>(folderIds().size())) lists_.selectRow(ListKind::Folder, row);
}

void FlagListsModel::itemSelected(ListKind list, int row) {
  if (list == ListKind::Folder) folderChosen(row);
  else lists_.showInformation(informationOf(lists_.idAt(list, row)));
}

void FlagListsModel::folderChosen(int row) {
  page_.folderChosen(row);
  const std::int32_t id = lists_.idAt(ListKind::Folder, row);
  lists_.showInformation(informationOf(id));
  setPhotoMode(isPhotoFolder(id));
  if (!setUpDone_) return;
  const std::vector<std::int32_t> members = folderMembers(id);
  lists_.setItems(ListKind::Flag, members);
  if (!members.empty()) lists_.selectRow(ListKind::Flag, 0);
}

void FlagListsModel::setPhotoMode(bool on) {
  photoMode_ = on;
  controls_.setVisible(kFlagList, !on);
  for (int id : {kPhotoList, kAddPhotos, kRemovePhoto}) controls_.setVisible(id, on);
}

void FlagListsModel::insertRecord(std::int32_t id) {
  if (!joinsSet(id)) return;
  const int row = insertIntoSet(lists_.selectedRow(ListKind::Set), id);
  lists_.insertItem(ListKind::Set, row, id);
  lists_.selectRow(ListKind::Set, row);
}

void FlagListsModel::removeSetEntry(int row) {
  if (!removeFromSetAt(row)) return;
  lists_.removeItem(ListKind::Set, row);
  if (row < setRows()) lists_.selectRow(ListKind::Set, row);
}

void FlagListsModel::insertSelected(ListKind list) {
  const int row = lists_.selectedRow(list);
  if (row >= 0) insertRecord(lists_.idAt(list, row));
}

void FlagListsModel::doubleClicked(ListKind list, int row) {
  if (row < 0) return;
  if (behaviourOf(list).doubleClickRemoves) removeSetEntry(row);
  else insertRecord(lists_.idAt(list, row));
  page_.commandDone();
}

bool FlagListsModel::keyPressed(ListKind list, Key key) {
  const ListBehaviour& behaviour = behaviourOf(list);
  if (key == Key::Insert && behaviour.insertKeyInserts) insertSelected(list);
  else if (key == Key::Delete && behaviour.deleteKeyRemoves) removeSetEntry(lists_.selectedRow(list));
  else return false;
  page_.commandDone();
  return true;
}

bool FlagListsModel::command(int id) {
  switch (id) {
    case kInsertButton: insertSelected(insertSource(photoMode_)); break;
    case kRemoveButton: removeSetEntry(lists_.selectedRow(ListKind::Set)); break;
    case kRandomOrder: page_.randomOrderClicked(); break;
    case kAddPhotos: changePhotos([this] { addPhotos(photoFolderPath(), chooser_); }); break;
    case kRemovePhoto:
      if (const std::int32_t photo = lists_.idAt(ListKind::Photo, lists_.selectedRow(ListKind::Photo)); photo >= 0)
        changePhotos([photo] { removePhoto(photo, photoFolderPath()); });
      break;
    default: return false;
  }
  page_.commandDone();
  return true;
}

// Every scan of the photo folder numbers the photos anew. The set keeps
// each photo it holds by its file and loses those that are gone, and its
// list shows that at once.
void FlagListsModel::changePhotos(const std::function<void()>& change) {
  const std::vector<std::string> files = setPhotoFiles();
  change();
  for (const PhotoRenumbering& photo : renumberedPhotos(files)) {
    if (!photo.id) {
      if (removeFromSetAt(photo.row)) lists_.removeItem(ListKind::Set, photo.row);
    } else if (replaceInSet(photo.row, *photo.id)) {
      lists_.replaceItem(ListKind::Set, photo.row, *photo.id);
    }
  }
}

std::optional<std::int32_t> FlagListsModel::beginDrag(ListKind list, int row) {
  std::optional<std::int32_t> id = drag_.begin(lists_.idAt(list, row));
  if (id && behaviourOf(list).dragRemovesEntry && removeFromSetAt(row)) lists_.removeItem(ListKind::Set, row);
  return id;
}

void FlagListsModel::dropOnSet(int row, std::int32_t id) {
  if (!drag_.drop(id)) return;
  const int at = insertIntoSet(row, id);
  lists_.insertItem(ListKind::Set, at, id);
  lists_.selectRow(ListKind::Set, at);
  page_.commandDone();
}

}  // namespace wavenel
