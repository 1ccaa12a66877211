#pragma once
// The Options page's widgets, bound to its logic (dialog/options_model.h).

#include <QObject>

#include "config/qt_page_controls.h"
#include "dialog/dialog_ids.h"
#include "dialog/dialog_owner.h"
#include "dialog/options_model.h"

class QWidget;

namespace wavenel {

class OptionsPage : public QObject {
 public:
  // owner may be null (no saver running); modes may be null (no modes known).
  OptionsPage(QWidget& page, DialogOwner* owner, DisplayModeTable* modes);
  void setUp() { model_.setUp(); }
  int ratePosition() const { return model_.ratePosition(); }
  int fillResolutions(int& depth) { return model_.fillResolutions(depth); }

 private:
  QtPageControls controls_;
  OptionsModel model_;
};

}  // namespace wavenel
