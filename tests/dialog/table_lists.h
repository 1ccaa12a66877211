#pragma once
// The Flags page's lists as plain rows of ids, as a toolkit would hold
// them: what the logic shows can be read back and a selection set directly.

#include <array>
#include <string>
#include <vector>

#include "dialog/list_controls.h"

namespace wavenel::test {

class TableLists : public ListControls, public PhotoListView {
 public:
  void setItems(ListKind list, const std::vector<std::int32_t>& ids) override {
    rows(list) = ids;
    selected(list) = -1;
  }
  void insertItem(ListKind list, int row, std::int32_t id) override { rows(list).insert(rows(list).begin() + row, id); }
  void removeItem(ListKind list, int row) override {
    rows(list).erase(rows(list).begin() + row);
    if (selected(list) == row) selected(list) = -1;
  }
  void replaceItem(ListKind list, int row, std::int32_t id) override { rows(list)[static_cast<std::size_t>(row)] = id; }
  int selectedRow(ListKind list) const override { return selection[static_cast<std::size_t>(list)]; }
  void selectRow(ListKind list, int row) override { selected(list) = row; }
  std::int32_t idAt(ListKind list, int row) const override {
    const std::vector<std::int32_t>& ids = items[static_cast<std::size_t>(list)];
    return row >= 0 && row < static_cast<int>(ids.size()) ? ids[static_cast<std::size_t>(row)] : -1;
  }
  PhotoListView& photoList() override { return *this; }
  void showInformation(const char* rtf) override { information = rtf; }
  void deleteAllItems() override { rows(ListKind::Photo).clear(); }
  void insertItem(int index, const std::string&, std::int32_t data) override {
    rows(ListKind::Photo).insert(rows(ListKind::Photo).begin() + index, data);
  }

  std::vector<std::int32_t>& rows(ListKind list) { return items[static_cast<std::size_t>(list)]; }
  int& selected(ListKind list) { return selection[static_cast<std::size_t>(list)]; }

  std::array<std::vector<std::int32_t>, 4> items;
  std::array<int, 4> selection{-1, -1, -1, -1};
  std::string information;
};

}  // namespace wavenel::test
