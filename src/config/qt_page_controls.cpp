#include "config/qt_page_controls.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLabel>

#include "config/dialog_templates.h"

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

}  // namespace wavenel
