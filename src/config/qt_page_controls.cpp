#include "config/qt_page_controls.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QTextCursor>
#include <QTextEdit>

#include "config/dialog_templates.h"
#include "config/flag_lists.h"
#include "config/rich_text.h"

namespace wavenel {

bool QtPageControls::checked(int id) const {
  auto* button = control<QAbstractButton>(page_, id);
  return button && button->isChecked();
}

void QtPageControls::setChecked(int id, bool on) {
  auto* button = control<QAbstractButton>(page_, id);
  if (!button) return;
  // An exclusive radio button cannot be unchecked while it is exclusive.
  const bool exclusive = button->autoExclusive();
  if (!on) button->setAutoExclusive(false);
  button->setChecked(on);
  button->setAutoExclusive(exclusive);
}

void QtPageControls::setEnabled(int id, bool on) {
  if (QWidget* widget = findControl(page_, id)) widget->setEnabled(on);
}

void QtPageControls::setVisible(int id, bool on) {
  if (QWidget* widget = findControl(page_, id)) widget->setVisible(on);
}

void QtPageControls::setText(int id, const std::string& text) {
  const QString shown = QString::fromStdString(text);
  if (auto* label = control<QLabel>(page_, id)) label->setText(shown);
  else if (auto* button = control<QAbstractButton>(page_, id)) button->setText(shown);
}

int QtPageControls::position(int id) const {
  if (auto* slider = control<QAbstractSlider>(page_, id)) return slider->value();
  if (auto* list = control<QComboBox>(page_, id)) return list->currentIndex();
  return 0;
}

void QtPageControls::setPosition(int id, int position) {
  if (auto* slider = control<QAbstractSlider>(page_, id)) slider->setValue(position);
  else if (auto* list = control<QComboBox>(page_, id)) list->setCurrentIndex(position);
}

void QtPageControls::setRange(int id, int low, int high) {
  if (auto* slider = control<QAbstractSlider>(page_, id)) slider->setRange(low, high);
}

void QtPageControls::setEntries(int id, const std::vector<std::string>& entries) {
  auto* list = control<QComboBox>(page_, id);
  if (!list) return;
  list->clear();
  for (const std::string& entry : entries) list->addItem(QString::fromStdString(entry));
}

RecordListModel* QtListControls::records(ListKind list) const {
  switch (list) {
    case ListKind::Folder: return models_.folders;
    case ListKind::Flag: return models_.flags;
    case ListKind::Set: return models_.set;
    case ListKind::Photo: break;
  }
  return nullptr;  // the photo list is filled by the photo scans
}

void QtListControls::setItems(ListKind list, const std::vector<std::int32_t>& ids) {
  if (RecordListModel* model = records(list)) model->setIds(ids);
}

void QtListControls::insertItem(ListKind list, int row, std::int32_t id) {
  if (RecordListModel* model = records(list)) model->insertAt(row, id);
}

void QtListControls::removeItem(ListKind list, int row) {
  if (RecordListModel* model = records(list)) model->removeAt(row);
}

void QtListControls::replaceItem(ListKind list, int row, std::int32_t id) {
  if (RecordListModel* model = records(list)) model->replaceAt(row, id);
}

int QtListControls::selectedRow(ListKind list) const {
  const QModelIndexList rows = view(list).selectionModel()->selectedIndexes();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void QtListControls::selectRow(ListKind list, int row) {
  QListView& shown = view(list);
  const QModelIndex index = shown.model()->index(row, 0);
  if (!index.isValid()) return;
  shown.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  shown.scrollTo(index);
}

std::int32_t QtListControls::idAt(ListKind list, int row) const {
  if (list == ListKind::Photo) return models_.photos->idAt(row);
  return records(list)->idAt(row);
}

PhotoListView& QtListControls::photoList() { return *models_.photos; }

void QtListControls::showInformation(const char* rtf) {
  showRtf(*information_.document(), rtf);
  information_.moveCursor(QTextCursor::Start);  // each text is read from its first line
}

}  // namespace wavenel
