#include "config/options_page.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QSlider>

#include "config/dialog_templates.h"

namespace wavenel {

OptionsPage::OptionsPage(QWidget& page, DialogOwner* owner, DisplayModeTable* modes)
    : QObject(&page), controls_(page), model_(controls_, owner, modes) {
  // Controls that a reduced template lacks get hidden stand-ins.
  auto* resolutions = require<QComboBox>(page, kResolutionList);
  auto* rate = require<QSlider>(page, kRateSlider);
  require<QLabel>(page, kRateLabel);
  for (QAbstractButton* b : page.findChildren<QAbstractButton*>()) {
    const int id = controlId(*b);
    connect(b, &QAbstractButton::clicked, this, [this, id] { model_.command(id); });
  }
  connect(resolutions, &QComboBox::activated, this, [this] { model_.command(kResolutionList); });
  if (auto* languages = control<QComboBox>(page, kLanguageList))
    connect(languages, &QComboBox::activated, this, [this] { model_.command(kLanguageList); });
  connect(rate, &QSlider::valueChanged, this, [this](int position) { model_.rateMoved(position); });
}

}  // namespace wavenel
