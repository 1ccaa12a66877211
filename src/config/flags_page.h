#pragma once
// The Flags page: the folder, flag, photo and set lists, dragging between
// them, the delay slider, random order, the photo folder's Add and Remove,
// and the information pane.

#include <QObject>
#include <QPoint>
#include <array>
#include <cstdint>
#include <optional>

#include "config/dialog_look.h"
#include "config/flag_lists.h"
#include "config/qt_page_controls.h"
#include "dialog/dialog_ids.h"
#include "photos/photo_folder.h"

class QListView;
class QWidget;

namespace wavenel {

inline constexpr const char* kRecordMimeType = "application/x-wavenel-record";

class FlagsPage : public QObject {
 public:
  FlagsPage(QWidget& page, const DialogFonts& fonts, PhotoChooser chooser);

  // Fills the lists; the frame then selects the folder SelectedFolder.
  void setUp() { model_.setUp(); }
  void selectFolder(int index) { model_.selectFolder(index); }
  int delayPosition() const { return model_.delayPosition(); }

  QListView& list(ListKind kind) const { return *lists_[static_cast<std::size_t>(kind)]; }
  bool photoMode() const { return model_.photoMode(); }

  // Inserting: before the set list's selected entry, or at the end.
  void insertRecord(std::int32_t id) { model_.insertRecord(id); }
  // Drag start: the dragged record's id, or none when the item has no
  // record or no bitmap. From the set list the entry is removed first.
  std::optional<std::int32_t> beginDrag(ListKind kind, int row) { return model_.beginDrag(kind, row); }
  // Release over the set list: before the entry under pos (viewport
  // pixels), or at the end on empty space. A vanished record is ignored.
  void dropOnSet(QPoint pos, std::int32_t id);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void configureLists();
  void connectControls();
  bool dragEvent(QEvent* event);
  bool keyEvent(ListKind kind, QEvent* event);
  bool mouseEvent(ListKind kind, QEvent* event);
  void startDrag(ListKind kind, int row);

  QWidget& page_;
  const DialogFonts& fonts_;
  std::array<QListView*, 4> lists_{};
  std::array<QWidget*, 4> viewports_{};  // kept: events come in while a list is being destroyed
  std::array<RecordDelegate*, 4> delegates_{};
  RecordListModel* folders_;
  RecordListModel* members_;
  RecordListModel* set_;
  PhotoListModel* photos_;
  QtPageControls controls_;
  QtListControls listControls_;
  FlagListsModel model_;
  std::optional<QPoint> pressAt_;
  int pressRow_ = -1;
};

}  // namespace wavenel
