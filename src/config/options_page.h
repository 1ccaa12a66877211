#pragma once
// The Options page: resolution and colour depth, frame-rate limit, camera,
// wind and four switches, each written into the live settings at once.

#include <QObject>

#include "dialog/dialog_ids.h"
#include "dialog/dialog_owner.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QSlider;
class QWidget;

namespace wavenel {

class OptionsPage : public QObject {
 public:
  // owner may be null (no saver running); modes may be null (no modes known).
  OptionsPage(QWidget& page, DialogOwner* owner, DisplayModeTable* modes);
  void setUp();
  int ratePosition() const;
  // Lists the modes of depth (ScreenBitMode value); returns the modes listed
  // and lowers the depth where the device has none of it.
  int fillResolutions(int& depth);

 private:
  void command(int id);
  void readDepth();
  void checkDepth(int depth);
  void enableRate();
  void rateMoved(int position);
  QAbstractButton* button(int id) const;

  QWidget& page_;
  DialogOwner* owner_;
  DisplayModeTable* modes_;
  DisplayModeTable noModes_;
  QComboBox* resolutions_;
  QSlider* rate_;
  QLabel* rateLabel_;
  bool settingUp_ = false;
};

}  // namespace wavenel
