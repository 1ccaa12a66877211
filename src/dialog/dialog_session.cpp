#include "dialog/dialog_session.h"

#include <algorithm>
#include <span>

#include "library/flag_catalog.h"
#include "library/texts.h"

namespace wavenel {

bool& buildDisplay() {
  static bool on = false;
  return on;
}

SettingsSnapshot takeSnapshot() {
  SettingsSnapshot snap{settings(), buildDisplay()};
  snap.values.switchDelay = std::max(snap.values.switchDelay, kMinSnapshotDelay);
  return snap;
}

void restoreSnapshot(const SettingsSnapshot& snap) {
  SaverSettings& s = settings();
  copySettings(snap.values, s, &SettingRow::keptByCancel);
  s.switchDelay = std::max(s.switchDelay, kMinSnapshotDelay);
  buildDisplay() = snap.buildDisplay;
}

DialogRun::DialogRun(DialogOwner* owner) : owner_(owner) {
  // The saver pauses and its frame timer stops while the dialog is open.
  if (owner_) owner_->pause(true);
  if (owner_ && settings().limit60) owner_->stopFrameTimer();
  // The set list shows what is stored now; Cancel puts these values back.
  reloadFlagSet();
  snapshot_ = takeSnapshot();
}

void DialogRun::close(int result) {
  if (result == 0) restoreSnapshot(snapshot_);
  reloadFlagSet();
  if (!owner_) return;
  // A timer that the Options page started while the limit ended up off
  // after all (a cancelled change) is stopped rather than left running.
  if (settings().limit60) owner_->startFrameTimer(settings().mSecPerFrame);
  else owner_->stopFrameTimer();
  owner_->pause(false);
}

bool DialogFrame::tick() {
  if (closing_) return false;
  return ++idleTicks_ >= kAutoCancelTicks || (owner_ && owner_->isMinimised());
}

void DialogFrame::ok(std::optional<int> ratePosition, std::optional<int> delayPosition) {
  SaverSettings& s = settings();
  if (ratePosition) s.mSecPerFrame = 1000 / std::max(1, *ratePosition);
  if (delayPosition) s.switchDelay = *delayPosition;
  storeList(&catalog().flagSet, std::span<std::int32_t>(s.flagSet));
  saveSettings();
  if (owner_) owner_->requestRebuild();
  closing_ = true;
}

void DialogFrame::deactivated() {
  if (!closing_ && owner_) owner_->requestRebuild();
}

void DialogFrame::siteOpened() {
  webSiteOpened_ = true;
  if (owner_) owner_->webSiteOpened();
}

}  // namespace wavenel
