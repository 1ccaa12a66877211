#pragma once
// The Flags page: the folder, flag, photo and set lists, dragging between
// them, the delay slider, random order, the photo folder's Add and Remove,
// and the information pane.

#include <QObject>
#include <QPoint>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "config/dialog_look.h"
#include "config/flag_lists.h"
#include "config/qt_page_controls.h"
#include "dialog/dialog_ids.h"
#include "photos/photo_folder.h"

class QAbstractButton;
class QLabel;
class QListView;
class QSlider;
class QTextEdit;
class QWidget;

namespace wavenel {

inline constexpr const char* kRecordMimeType = "application/x-wavenel-record";

class FlagsPage : public QObject {
 public:
  FlagsPage(QWidget& page, const DialogFonts& fonts, PhotoChooser chooser);
  ~FlagsPage() override;

  // Fills the lists; the frame then selects the folder SelectedFolder.
  void setUp();
  void selectFolder(int index);
  int delayPosition() const;

  QListView& list(ListKind kind) const { return *lists_[static_cast<std::size_t>(kind)]; }
  bool photoMode() const { return photoMode_; }

  // Inserting: before the set list's selected entry, or at the end.
  void insertRecord(std::int32_t id);
  void removeSetEntry(int row);
  void insertSelected(ListKind kind);
  // Drag start: the dragged record's id, or none when the item has no
  // record or no bitmap. From the set list the entry is removed first.
  std::optional<std::int32_t> beginDrag(ListKind kind, int row);
  // Release over the set list: before the entry under pos (viewport
  // pixels), or at the end on empty space. A vanished record is ignored.
  void dropOnSet(QPoint pos, std::int32_t id);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void configureLists();
  void connectControls();
  void folderChosen(int row);
  void itemChosen(ListKind kind, int row);
  void doubleClicked(ListKind kind, int row);
  void setPhotoMode(bool on);
  void command(int id);
  void changePhotos(const std::function<void()>& change);
  void showInformation(std::int32_t id);
  void selectRow(ListKind kind, int row);
  int selectedRow(ListKind kind) const;
  std::int32_t idAt(ListKind kind, int row) const;
  bool dragEvent(QEvent* event);
  bool keyEvent(ListKind kind, QEvent* event);
  bool mouseEvent(ListKind kind, QEvent* event);
  void startDrag(ListKind kind, int row);

  QWidget& page_;
  QtPageControls controls_;
  FlagsPageModel model_;
  const DialogFonts& fonts_;
  PhotoChooser chooser_;
  std::array<QListView*, 4> lists_{};
  std::array<QWidget*, 4> viewports_{};  // kept: events come in while a list is being destroyed
  std::array<RecordDelegate*, 4> delegates_{};
  RecordListModel* folders_;
  RecordListModel* members_;
  FlagSetModel* set_;
  PhotoListModel* photos_;
  QTextEdit* information_;
  QSlider* delay_;
  QWidget* addButton_;
  QWidget* removeButton_;
  bool setUpDone_ = false;
  bool photoMode_ = false;
  RecordDrag drag_;
  std::optional<QPoint> pressAt_;
  int pressRow_ = -1;
};

}  // namespace wavenel
