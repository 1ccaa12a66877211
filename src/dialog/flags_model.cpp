#include "dialog/flags_model.h"

#include <cstdio>
#include <iterator>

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

}  // namespace wavenel
