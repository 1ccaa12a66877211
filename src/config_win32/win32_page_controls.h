#pragma once
// The dialog logic's view of a page, over the page's Win32 controls: each
// control is the child window of the page dialog that carries its id.

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "dialog/list_controls.h"
#include "dialog/page_controls.h"
#include "platform/bitmap.h"

namespace wavenel::win32dialog {

class Win32PageControls : public PageControls {
 public:
  explicit Win32PageControls(HWND page) : page_(page) {}
  bool checked(int id) const override;
  void setChecked(int id, bool on) override;
  void setEnabled(int id, bool on) override;
  void setVisible(int id, bool on) override;
  void setText(int id, const std::string& text) override;
  int position(int id) const override;
  void setPosition(int id, int position) override;
  void setRange(int id, int low, int high) override;
  void setEntries(int id, const std::vector<std::string>& entries) override;

 private:
  HWND page_;
};

// The Flags page's four lists, each a list view of the page: the folders
// and flags as icons, the set and the photos as lines with 16-pixel icons.
// Every item carries its record's id and shows the record's bitmap.
class Win32ListControls final : public ListControls {
 public:
  explicit Win32ListControls(HWND page);
  void setItems(ListKind list, const std::vector<std::int32_t>& ids) override;
  void insertItem(ListKind list, int row, std::int32_t id) override;
  void removeItem(ListKind list, int row) override;
  void replaceItem(ListKind list, int row, std::int32_t id) override;
  int selectedRow(ListKind list) const override;
  void selectRow(ListKind list, int row) override;
  std::int32_t idAt(ListKind list, int row) const override;
  PhotoListView& photoList() override { return photos_; }
  void showInformation(const char* rtf) override;

  HWND window(ListKind list) const;
  // The list a control id names; none for other controls.
  static std::optional<ListKind> listOf(int id);
  // The row under a screen point: -1 on the list's empty space, none off the list.
  std::optional<int> rowAt(ListKind list, POINT screen) const;

 private:
  class PhotoItems final : public PhotoListView {
   public:
    explicit PhotoItems(Win32ListControls& lists) : lists_(lists) {}
    void deleteAllItems() override;
    void insertItem(int index, const std::string& text, std::int32_t data) override;

   private:
    Win32ListControls& lists_;
  };
  // An image list of one icon size and the image of each record in it;
  // the list view owns it.
  struct Icons {
    HIMAGELIST list = nullptr;
    std::map<std::int32_t, int> index;
  };
  int imageOf(ListKind list, std::int32_t id);
  void putItem(ListKind list, int row, std::int32_t id, const std::wstring& text, UINT message);

  HWND page_;
  std::array<Icons, 4> icons_;
  PhotoItems photos_{*this};
};

// A 32-bit top-down DIB of the bitmap, opaque; null when it cannot be made.
HBITMAP dibOf(const Bitmap& bitmap);

// Whether window is of the Win32 class name (case ignored).
bool isClass(HWND window, const wchar_t* name);

}  // namespace wavenel::win32dialog
