#pragma once
// The Options page's Win32 controls, bound to its logic (dialog/options_model.h).

#include <optional>

#include "config_win32/dialog_page.h"
#include "config_win32/win32_page_controls.h"
#include "dialog/dialog_owner.h"
#include "dialog/options_model.h"

namespace wavenel::win32dialog {

class OptionsPage final : public DialogPage {
 public:
  // owner may be null (no saver running); modes may be null (no modes known).
  OptionsPage(DialogOwner* owner, DisplayModeTable* modes) : owner_(owner), modes_(modes) {}
  void setUp(HWND page) override;
  bool command(int id, int code) override;
  void scrolled(HWND slider) override;
  int ratePosition() const { return model_->ratePosition(); }

 private:
  DialogOwner* owner_;
  DisplayModeTable* modes_;
  std::optional<Win32PageControls> controls_;
  std::optional<OptionsModel> model_;
};

}  // namespace wavenel::win32dialog
