#pragma once
// The dialog logic's view of a page, over the page's Qt widgets: each
// control is the widget of the template that carries its id.

#include "dialog/page_controls.h"

class QWidget;

namespace wavenel {

class QtPageControls : public PageControls {
 public:
  explicit QtPageControls(QWidget& page) : page_(page) {}
  bool checked(int id) const override;
  void setChecked(int id, bool on) override;
  void setEnabled(int id, bool on) override;
  void setVisible(int id, bool on) override;
  void setText(int id, const std::string& text) override;
  int position(int id) const override;
  void setPosition(int id, int position) override;
  void setRange(int id, int low, int high) override;
  void setEntries(int id, const std::vector<std::string>& entries) override;

 private:
  QWidget& page_;
};

}  // namespace wavenel
