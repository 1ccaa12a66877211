#pragma once
// The Flags page's logic without its widgets: the folders and their
// members, the editing of the live flag set by rows, what each list does
// with keys, double-clicks and drags, the photo folder's renumbering as the
// set sees it, and the delay label.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialog/dialog_ids.h"
#include "dialog/list_controls.h"
#include "dialog/page_controls.h"
#include "photos/photo_folder.h"

namespace wavenel {

inline constexpr int kMinDelay = 8, kMaxDelay = 600;  // seconds, the delay slider's range

// "%dm %2ds" of seconds.
std::string delayText(int seconds);

// What each list does: Insert puts the selected record into the set,
// Delete and a double-click on the set take the entry out, a double-click
// elsewhere inserts; a drag from the set list takes the entry out first.
struct ListBehaviour {
  bool insertKeyInserts;
  bool deleteKeyRemoves;
  bool doubleClickRemoves;  // else it inserts
  bool dragRemovesEntry;
};
inline constexpr ListBehaviour kListBehaviour[] = {
    {true, false, false, false},  // folders
    {true, false, false, false},  // flags
    {false, true, true, true},    // the set
    {true, false, false, false},  // photos
};
constexpr const ListBehaviour& behaviourOf(ListKind kind) { return kListBehaviour[static_cast<int>(kind)]; }

// The list the "<" button inserts from: photos in photo mode, else flags.
constexpr ListKind insertSource(bool photoMode) { return photoMode ? ListKind::Photo : ListKind::Flag; }

// The catalogue's folders in order, and a folder's members in order.
std::vector<std::int32_t> folderIds();
std::vector<std::int32_t> folderMembers(std::int32_t folderId);
// The folder "My Photos" switches the page to the photo list.
bool isPhotoFolder(std::int32_t folderId);

// The photo list as the page fills it: item k is photo kFirstPhotoId + k
// with its title (code page 1252; "NULL" for a photo without a record).
struct PhotoItem {
  std::string title;
  std::int32_t id;
};
std::vector<PhotoItem> photoItems();

// Whether the set takes id: a record of the catalogue. The photo list's
// line about pictures left out (id 0) and no selection (-1) are none.
bool joinsSet(std::int32_t id);

// The live flag set by rows, entry k on row k.
int setRows();
std::int32_t setIdAt(int row);  // -1 past the end
// Inserts before row (the end when row is -1 or past it); returns the new row.
int insertIntoSet(int row, std::int32_t id);
// false when there is no entry at row.
bool removeFromSetAt(int row);
// The entry at row stands for another record from now on; false when
// there is no entry or it already does.
bool replaceInSet(int row, std::int32_t id);

// Every scan of the photo folder numbers the photos anew. The set keeps
// each photo it holds by its file and loses those that are gone:
// setPhotoFiles() before the change, renumberedPhotos() after it gives,
// from the last row up, each photo entry's new id or none for a file gone.
std::vector<std::string> setPhotoFiles();  // per set row; empty for flags and folders
struct PhotoRenumbering {
  int row;
  std::optional<std::int32_t> id;
};
std::vector<PhotoRenumbering> renumberedPhotos(const std::vector<std::string>& files);

// The record's information text (RTF, code page 1252); empty without a record.
const char* informationOf(std::int32_t id);

// The page's controls beside its lists, and the settings they edit: the
// delay slider with its label, random order, and the folder chosen.
class FlagsPageModel {
 public:
  explicit FlagsPageModel(PageControls& controls) : controls_(controls) {}
  // The stored delay is kept as it is (even below the slider's range)
  // until the slider moves.
  void setUp();
  void delayMoved(int position);
  void randomOrderClicked();
  // After any command of the page the delay is the slider's.
  void commandDone();
  void folderChosen(int row);
  int delayPosition() const { return controls_.position(kDelaySlider); }

 private:
  PageControls& controls_;
  bool settingUp_ = false;
};

// One drag at a time, of a record that has its 32-pixel icon.
class RecordDrag {
 public:
  // The dragged id, or none while another drag runs or when the record
  // has no icon to drag.
  std::optional<std::int32_t> begin(std::int32_t id);
  // Released over the set list: the id to insert, or none when the record
  // has gone meanwhile. The drag ends either way.
  std::optional<std::int32_t> drop(std::int32_t id);
  // Released elsewhere.
  void end() { active_ = false; }
  bool active() const { return active_; }

 private:
  bool active_ = false;
};

// The page's four lists: filling them, what selecting, keys,
// double-clicks, the buttons and drags do to the live flag set, photo mode,
// and the photo folder's Add and Remove. Each toolkit hands in its lists
// and reports what the user did to them.
class FlagListsModel {
 public:
  enum class Key { Insert, Delete };

  FlagListsModel(PageControls& controls, ListControls& lists, PhotoChooser chooser);
  ~FlagListsModel();
  FlagListsModel(const FlagListsModel&) = delete;
  FlagListsModel& operator=(const FlagListsModel&) = delete;

  // Fills the lists; the frame then selects the folder SelectedFolder.
  void setUp();
  void selectFolder(int row);
  // The user made row the selected item of list.
  void itemSelected(ListKind list, int row);
  void doubleClicked(ListKind list, int row);
  // Whether the key did something on list.
  bool keyPressed(ListKind list, Key key);
  // A button of the page was clicked; false for none of its own.
  bool command(int id);
  void delayMoved(int position) { page_.delayMoved(position); }
  int delayPosition() const { return page_.delayPosition(); }
  bool photoMode() const { return photoMode_; }

  // Inserting: before the set list's selected entry, or at the end.
  void insertRecord(std::int32_t id);
  void removeSetEntry(int row);
  void insertSelected(ListKind list);
  // Drag start: the dragged record's id, or none when the item has no
  // record or no bitmap. From the set list the entry is removed first.
  std::optional<std::int32_t> beginDrag(ListKind list, int row);
  // Released over the set list: before the entry at row, or at the end
  // for -1. A record that has gone meanwhile is ignored.
  void dropOnSet(int row, std::int32_t id);
  // Released elsewhere: a set entry dragged off stays removed.
  void endDrag() { drag_.end(); }
  bool dragging() const { return drag_.active(); }

 private:
  void folderChosen(int row);
  void setPhotoMode(bool on);
  void changePhotos(const std::function<void()>& change);

  PageControls& controls_;
  ListControls& lists_;
  PhotoChooser chooser_;
  FlagsPageModel page_;
  RecordDrag drag_;
  bool setUpDone_ = false;
  bool photoMode_ = false;
};

}  // namespace wavenel
