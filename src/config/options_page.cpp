#include "config/options_page.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QSlider>

#include "config/dialog_templates.h"
#include "dialog/resolution_list.h"
#include "library/texts.h"
#include "platform/codepage.h"
#include "shell/settings.h"

namespace wavenel {
namespace {

bool isWind(int id) { return id >= kFirstWind && id < kFirstWind + 4; }
bool isCamera(int id) { return id >= kFirstCamera && id < kFirstCamera + 4; }

}  // namespace

OptionsPage::OptionsPage(QWidget& page, DialogOwner* owner, DisplayModeTable* modes)
    : QObject(&page),
      page_(page),
      owner_(owner),
      modes_(modes ? modes : &noModes_),
      resolutions_(require<QComboBox>(page, kResolutionList)),
      rate_(require<QSlider>(page, kRateSlider)),
      rateLabel_(require<QLabel>(page, kRateLabel)) {
  for (QAbstractButton* b : page.findChildren<QAbstractButton*>()) {
    const int id = controlId(*b);
    connect(b, &QAbstractButton::clicked, this, [this, id] { command(id); });
  }
  connect(resolutions_, &QComboBox::activated, this, [this] { command(kResolutionList); });
  connect(rate_, &QSlider::valueChanged, this, [this](int position) { rateMoved(position); });
}

QAbstractButton* OptionsPage::button(int id) const { return control<QAbstractButton>(page_, id); }

int OptionsPage::fillResolutions(int& depth) {
  SaverSettings& s = settings();
  ResolutionList list = wavenel::fillResolutions(*modes_, depth, s.screen, text(kDefaultResolutionText, "Default System Resolution"));
  resolutions_->clear();
  for (const std::string& entry : list.entries) resolutions_->addItem(QString::fromStdString(cp1252ToUtf8(entry)));
  if (list.depth32Disabled)
    if (QAbstractButton* b = button(kDepth32Button)) {
      b->setAutoExclusive(false);
      b->setChecked(false);
      b->setAutoExclusive(true);
      b->setEnabled(false);
    }
  depth = list.depth;
  resolutions_->setCurrentIndex(s.screen);
  return list.modesListed;
}

void OptionsPage::checkDepth(int depth) {
  if (QAbstractButton* b = button(kDepth16Button + depth)) b->setChecked(true);
}

void OptionsPage::setUp() {
  SaverSettings& s = settings();
  settingUp_ = true;
  if (QAbstractButton* b = button(kDepth24Button)) {
    b->setEnabled(false);
    b->setChecked(false);
    b->hide();
  }
  // The 32-bit probe works on a copy of Screen: probing another depth
  // must not cut the entry chosen for the stored depth.
  const std::uint8_t screen = s.screen;
  int probe = kDepth32;
  fillResolutions(probe);
  s.screen = screen;
  int depth = s.screenBitMode;
  fillResolutions(depth);
  s.screenBitMode = static_cast<std::uint8_t>(depth);
  checkDepth(depth);
  const std::pair<int, bool> checks[] = {{kOnTop, s.onTop},         {kLimitRate, s.limit60},
                                         {kDisableSleep, s.disableSleep}, {kMouseExit, s.mouseExit},
                                         {kFlagName, s.flagInfoMode != 0}, {kFirstWind + s.windMode, true},
                                         {kFirstCamera + s.viewMode, true}};
  for (auto [id, on] : checks)
    if (QAbstractButton* b = button(id)) b->setChecked(on);
  rate_->setRange(1, 60);
  rate_->setValue(1000 / s.mSecPerFrame);
  rateLabel_->setText(QString::number(1000 / s.mSecPerFrame));
  enableRate();
  settingUp_ = false;
}

int OptionsPage::ratePosition() const { return rate_->value(); }

void OptionsPage::enableRate() {
  rate_->setEnabled(settings().limit60);
  rateLabel_->setEnabled(settings().limit60);
}

void OptionsPage::readDepth() {
  SaverSettings& s = settings();
  auto checked = [this](int id) { return button(id) && button(id)->isChecked(); };
  const int depth = checked(kDepth32Button) ? kDepth32 : checked(kDepth24Button) ? kDepth24 : kDepth16;
  if (depth == s.screenBitMode) return;
  int lowered = depth;
  fillResolutions(lowered);
  s.screenBitMode = static_cast<std::uint8_t>(lowered);
  checkDepth(lowered);
}

void OptionsPage::command(int id) {
  if (settingUp_) return;
  SaverSettings& s = settings();
  readDepth();
  s.screen = static_cast<std::uint8_t>(std::max(0, resolutions_->currentIndex()));
  QAbstractButton* b = button(id);
  if (isWind(id) && b && b->isChecked()) s.windMode = id - kFirstWind;
  if (isCamera(id) && b && b->isChecked()) s.viewMode = id - kFirstCamera;
  if (id == kOnTop) {
    s.onTop = !s.onTop;
    if (owner_) owner_->requestPlacement();
  } else if (id == kLimitRate) {
    s.limit60 = !s.limit60;
    if (owner_ && s.limit60) owner_->startFrameTimer(s.mSecPerFrame);
    else if (owner_) owner_->stopFrameTimer();
  } else if (id == kDisableSleep) {
    s.disableSleep = !s.disableSleep;
  }
  s.mouseExit = button(kMouseExit) && button(kMouseExit)->isChecked();
  s.flagInfoMode = button(kFlagName) && button(kFlagName)->isChecked() ? 1 : 0;
  enableRate();
  s.mSecPerFrame = 1000 / std::max(1, rate_->value());
}

void OptionsPage::rateMoved(int position) {
  if (settingUp_) return;
  settings().mSecPerFrame = 1000 / std::max(1, position);
  rateLabel_->setText(QString::number(1000 / settings().mSecPerFrame));
}

}  // namespace wavenel
