#include "config_win32/options_page.h"

#include <commctrl.h>

namespace wavenel::win32dialog {

void OptionsPage::setUp(HWND page) {
  controls_.emplace(page);
  model_.emplace(*controls_, owner_, modes_);
  model_->setUp();
}

bool OptionsPage::command(int id, int code) {
  if ((id == kResolutionList || id == kLanguageList) && code == CBN_SELCHANGE) model_->command(id);
  else if (code == BN_CLICKED) model_->command(id);
  else return false;
  return true;
}

void OptionsPage::scrolled(HWND slider) {
  if (GetDlgCtrlID(slider) == kRateSlider) model_->rateMoved(static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0)));
}

}  // namespace wavenel::win32dialog
