#pragma once
// The dialog logic's view of a page, over the page's Qt widgets: each
// control is the widget of the template that carries its id.

#include <array>

#include "dialog/list_controls.h"
#include "dialog/page_controls.h"

class QListView;
class QTextEdit;
class QWidget;

namespace wavenel {

class QtPageControls : public PageControls {
 public:
  explicit QtPageControls(QWidget& page) : page_(page) {}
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
  QWidget& page_;
};

class RecordListModel;
class PhotoListModel;

// The Flags page's lists over their Qt views and models (config/flag_lists.h).
class QtListControls : public ListControls {
 public:
  struct Models {
    RecordListModel* folders;
    RecordListModel* flags;
    RecordListModel* set;
    PhotoListModel* photos;
  };
  QtListControls(std::array<QListView*, 4> views, Models models, QTextEdit& information)
      : views_(views), models_(models), information_(information) {}
  void setItems(ListKind list, const std::vector<std::int32_t>& ids) override;
  void insertItem(ListKind list, int row, std::int32_t id) override;
  void removeItem(ListKind list, int row) override;
  void replaceItem(ListKind list, int row, std::int32_t id) override;
  int selectedRow(ListKind list) const override;
  void selectRow(ListKind list, int row) override;
  std::int32_t idAt(ListKind list, int row) const override;
  PhotoListView& photoList() override;
  void showInformation(const char* rtf) override;

 private:
  RecordListModel* records(ListKind list) const;
  QListView& view(ListKind list) const { return *views_[static_cast<std::size_t>(list)]; }

  std::array<QListView*, 4> views_;
  Models models_;
  QTextEdit& information_;
};

}  // namespace wavenel
