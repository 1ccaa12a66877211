#include "dialog/options_model.h"

#include <algorithm>
#include <string>
#include <utility>

#include "dialog/resolution_list.h"
#include "library/languages.h"
#include "library/texts.h"
#include "settings/settings.h"

namespace wavenel {
namespace {

bool isWind(int id) { return id >= kFirstWind && id < kFirstWind + int(std::size(kWindModes)); }
bool isCamera(int id) { return id >= kFirstCamera && id < kFirstCamera + int(std::size(kViewModes)); }

// A mode's button is the row's: the first id plus its value.
template <class Mode, std::size_t N>
void labelModes(PageControls& controls, int first, const ModeRow<Mode> (&rows)[N]) {
  for (const ModeRow<Mode>& row : rows) controls.setText(first + static_cast<int>(row.mode), translated("dialog", row.label));
}

}  // namespace

OptionsModel::OptionsModel(PageControls& controls, DialogOwner* owner, DisplayModeTable* modes)
    : controls_(controls), owner_(owner), modes_(modes ? modes : &noModes_) {}

int OptionsModel::fillResolutions(int& depth) {
  SaverSettings& s = settings();
  ResolutionList list = wavenel::fillResolutions(*modes_, depth, s.screen, text(kDefaultResolutionText, "Default System Resolution"));
  controls_.setEntries(kResolutionList, list.entries);
  if (list.depth32Disabled) {
    controls_.setChecked(kDepth32Button, false);
    controls_.setEnabled(kDepth32Button, false);
  }
  depth = list.depth;
  controls_.setPosition(kResolutionList, s.screen);
  return list.modesListed;
}

// The system's language first, then each language that has a module, by
// its own name. The choice takes effect at the next start.
void OptionsModel::fillLanguages() {
  std::vector<std::string> names{translated("System default")};
  languages_.clear();
  for (const LanguageChoice& choice : availableLanguages()) {
    languages_.push_back(choice.code);
    names.push_back(choice.name);
  }
  controls_.setEntries(kLanguageList, names);
  const auto chosen = std::find(languages_.begin(), languages_.end(), unpackLanguage(settings().language));
  controls_.setPosition(kLanguageList, chosen == languages_.end() ? 0 : static_cast<int>(chosen - languages_.begin()) + 1);
}

void OptionsModel::checkDepth(int depth) { controls_.setChecked(kDepth16Button + depth, true); }

void OptionsModel::setUp() {
  SaverSettings& s = settings();
  settingUp_ = true;
  controls_.setEnabled(kDepth24Button, false);
  controls_.setChecked(kDepth24Button, false);
  controls_.setVisible(kDepth24Button, false);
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
  labelModes(controls_, kFirstWind, kWindModes);
  labelModes(controls_, kFirstCamera, kViewModes);
  const std::pair<int, bool> checks[] = {{kOnTop, s.onTop},         {kLimitRate, s.limit60},
                                         {kDisableSleep, s.disableSleep}, {kMouseExit, s.mouseExit},
                                         {kFlagName, s.flagInfoMode != 0}, {kFirstWind + static_cast<int>(s.windMode), true},
                                         {kFirstCamera + static_cast<int>(s.viewMode), true}};
  for (auto [id, on] : checks) controls_.setChecked(id, on);
  controls_.setRange(kRateSlider, 1, 60);
  controls_.setPosition(kRateSlider, 1000 / s.mSecPerFrame);
  controls_.setText(kRateLabel, std::to_string(1000 / s.mSecPerFrame));
  enableRate();
  fillLanguages();
  settingUp_ = false;
}

void OptionsModel::enableRate() {
  controls_.setEnabled(kRateSlider, settings().limit60);
  controls_.setEnabled(kRateLabel, settings().limit60);
}

void OptionsModel::readDepth() {
  SaverSettings& s = settings();
  const int depth = controls_.checked(kDepth32Button) ? kDepth32 : controls_.checked(kDepth24Button) ? kDepth24 : kDepth16;
  if (depth == s.screenBitMode) return;
  int lowered = depth;
  fillResolutions(lowered);
  s.screenBitMode = static_cast<std::uint8_t>(lowered);
  checkDepth(lowered);
}

void OptionsModel::command(int id) {
  if (settingUp_) return;
  SaverSettings& s = settings();
  readDepth();
  s.screen = static_cast<std::uint8_t>(std::max(0, controls_.position(kResolutionList)));
  if (isWind(id) && controls_.checked(id)) s.windMode = kWindModes[id - kFirstWind].mode;
  if (isCamera(id) && controls_.checked(id)) s.viewMode = kViewModes[id - kFirstCamera].mode;
  if (id == kLanguageList) {
    const int chosen = controls_.position(kLanguageList);
    s.language = chosen >= 1 && chosen <= static_cast<int>(languages_.size())
                     ? packLanguage(languages_[static_cast<std::size_t>(chosen - 1)])
                     : 0;
  }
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
  s.mouseExit = controls_.checked(kMouseExit);
  s.flagInfoMode = controls_.checked(kFlagName) ? 1 : 0;
  enableRate();
  s.mSecPerFrame = 1000 / std::max(1, controls_.position(kRateSlider));
}

void OptionsModel::rateMoved(int position) {
  if (settingUp_) return;
  settings().mSecPerFrame = 1000 / std::max(1, position);
  controls_.setText(kRateLabel, std::to_string(1000 / settings().mSecPerFrame));
}

}  // namespace wavenel
