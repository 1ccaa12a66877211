#pragma once
// The Flags page's four lists as the dialog's logic sees them. Each
// toolkit implements this over its own list widgets; an item stands for a
// record by its id and is drawn from the record's kept bitmaps and title.

#include <cstdint>
#include <vector>

#include "photos/photo_folder.h"

namespace wavenel {

enum class ListKind { Folder, Flag, Set, Photo };

class ListControls {
 public:
  virtual ~ListControls() = default;
  // One item per id, none selected (folders, flags and the set).
  virtual void setItems(ListKind list, const std::vector<std::int32_t>& ids) = 0;
  virtual void insertItem(ListKind list, int row, std::int32_t id) = 0;
  virtual void removeItem(ListKind list, int row) = 0;
  // The item at row stands for another record from now on.
  virtual void replaceItem(ListKind list, int row, std::int32_t id) = 0;
  // The selected row, -1 for none.
  virtual int selectedRow(ListKind list) const = 0;
  // Selects row, makes it the list's current item and scrolls it into view.
  virtual void selectRow(ListKind list, int row) = 0;
  // The id the item at row stands for; -1 for none.
  virtual std::int32_t idAt(ListKind list, int row) const = 0;
  // The photo list, filled by the photo folder's scans with titled items.
  virtual PhotoListView& photoList() = 0;
  // The information pane shows an RTF text (code page 1252).
  virtual void showInformation(const char* rtf) = 0;
};

}  // namespace wavenel
