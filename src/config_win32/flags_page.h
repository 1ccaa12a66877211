#pragma once
// The Flags page's Win32 controls: the four lists (list views), the arrow
// buttons, the delay slider, random order, the photo folder's Add and
// Remove and the information pane, over the page's logic
// (dialog/flags_model.h). Drags show the record's icon under the cursor.

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <optional>

#include "config_win32/dialog_page.h"
#include "config_win32/win32_page_controls.h"
#include "dialog/flags_model.h"
#include "photos/photo_folder.h"

namespace wavenel::win32dialog {

class FlagsPage final : public DialogPage {
 public:
  explicit FlagsPage(PhotoChooser chooser) : chooser_(std::move(chooser)) {}
  ~FlagsPage() override;

  void setUp(HWND page) override;
  bool command(int id, int code) override;
  bool notify(const NMHDR& header, LRESULT& result) override;
  void scrolled(HWND slider) override;
  // Dragging: the page captures the mouse from the drag's start to its end.
  bool message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  // Selects the folder at index and shows its members.
  void selectFolder(int index);
  int delayPosition() const { return model_->delayPosition(); }
  // The image shown under the cursor while a drag runs; null otherwise.
  HIMAGELIST dragImage() const { return dragImage_; }

 private:
  void beginDrag(ListKind list, int row);
  void moveDrag(POINT screen);
  // Released at a screen point, or nowhere (the capture went elsewhere).
  void endDrag(std::optional<POINT> screen);
  void highlightDrop(std::optional<int> row);

  PhotoChooser chooser_;
  std::optional<Win32PageControls> controls_;
  std::optional<Win32ListControls> lists_;
  std::optional<FlagListsModel> model_;
  std::int32_t dragged_ = -1;  // the record being dragged
  HIMAGELIST dragImage_ = nullptr;
};

// The open-file dialog of the common dialogs, as the photo folder asks for it.
PhotoChooser fileDialogChooser(HWND owner);

}  // namespace wavenel::win32dialog
