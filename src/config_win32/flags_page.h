#pragma once
// The Flags page's Win32 controls: the folder and flag lists (icon list
// views), the set and photo lists (list boxes), the arrow buttons, the
// delay slider, random order, the photo folder's Add and Remove and the
// information pane, over the page's logic (dialog/flags_model.h).

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <map>
#include <optional>

#include "config_win32/dialog_page.h"
#include "config_win32/win32_page_controls.h"
#include "dialog/flags_model.h"
#include "dialog/record_icons.h"
#include "photos/photo_folder.h"

namespace wavenel::win32dialog {

class FlagsPage final : public DialogPage, public PhotoListView {
 public:
  explicit FlagsPage(PhotoChooser chooser) : chooser_(std::move(chooser)) {}
  ~FlagsPage() override;

  void setUp(HWND page) override;
  bool command(int id, int code) override;
  bool notify(const NMHDR& header, LRESULT& result) override;
  void scrolled(HWND slider) override;
  // Dragging: from the set list (a drag list) and from the folder and
  // flag lists (the page captures the mouse), dropped on the set list.
  bool message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  // Selects the folder at index and shows its members.
  void selectFolder(int index);
  int delayPosition() const { return model_->delayPosition(); }

  void deleteAllItems() override;
  void insertItem(int index, const std::string& text, std::int32_t data) override;

 private:
  // An image list of one icon size and the image of each record in it.
  struct Icons {
    HIMAGELIST list = nullptr;
    std::map<std::int32_t, int> index;
  };
  HWND control(int id) const { return GetDlgItem(window(), id); }
  static LRESULT CALLBACK setListKeys(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR page);
  int imageOf(std::int32_t id, IconSize size, Icons& icons);
  void fillFolders();
  void folderChosen(int row);
  void showInformation(std::int32_t id);
  void setPhotoMode(bool on);
  void insertRecord(std::int32_t id);
  // Before the entry at row, or at the end for -1; the new entry selected.
  void insertAt(int row, std::int32_t id);
  // The set row under a screen point: -1 on the list's empty space, none off the list.
  std::optional<int> setRowAt(POINT screen) const;
  bool setListDrag(const DRAGLISTINFO& drag, LRESULT& result);
  void beginListDrag(const NMLISTVIEW& item);
  void drop(std::optional<int> row);
  void removeSetEntry(int row);
  void insertSelected(ListKind kind);
  std::int32_t selectedId(ListKind kind) const;
  void changePhotos(const std::function<void()>& change);

  PhotoChooser chooser_;
  std::optional<Win32PageControls> controls_;
  std::optional<FlagsPageModel> model_;
  Icons folderIcons_, flagIcons_;
  std::vector<std::int32_t> folders_, members_;
  RecordDrag drag_;
  std::int32_t dragged_ = -1;    // the record being dragged
  bool capturedDrag_ = false;    // a drag from the folder or flag list
  bool photoMode_ = false;
  bool setUpDone_ = false;
};

// The open-file dialog of the common dialogs, as the photo folder asks for it.
PhotoChooser fileDialogChooser(HWND owner);

}  // namespace wavenel::win32dialog
