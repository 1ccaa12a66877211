#pragma once
// The Options page's logic: resolution and colour depth, frame-rate limit,
// camera, wind, four switches and the language, each written into the live settings at
// once, through the page's controls.

#include <string>
#include <vector>

#include "dialog/dialog_ids.h"
#include "dialog/dialog_owner.h"
#include "dialog/page_controls.h"

namespace wavenel {

class OptionsModel {
 public:
  // owner may be null (no saver running); modes may be null (no modes known).
  OptionsModel(PageControls& controls, DialogOwner* owner, DisplayModeTable* modes);
  void setUp();
  // A button of the page was clicked, or an entry of the resolution list chosen.
  void command(int id);
  void rateMoved(int position);
  int ratePosition() const { return controls_.position(kRateSlider); }
  // Lists the modes of depth (ScreenBitMode value); returns the modes listed
  // and lowers the depth where the device has none of it.
  int fillResolutions(int& depth);

 private:
  void readDepth();
  void checkDepth(int depth);
  void enableRate();

  void fillLanguages();

  PageControls& controls_;
  std::vector<std::string> languages_;  // the list's codes after its first entry, the system's language
  DialogOwner* owner_;
  DisplayModeTable* modes_;
  DisplayModeTable noModes_;
  bool settingUp_ = false;
};

}  // namespace wavenel
