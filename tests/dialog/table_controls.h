#pragma once
// A page's controls as plain values, as a toolkit would hold them: what
// the logic shows can be read back and user actions set directly. Radio
// buttons are grouped as the templates group them.

#include <map>
#include <string>
#include <vector>

#include "dialog/page_controls.h"

namespace wavenel::test {

struct ControlState {
  bool checked = false;
  bool enabled = true;
  bool visible = true;
  std::string text;
  int position = 0;
  int low = 0, high = 0;
  std::vector<std::string> entries;
};

class TableControls : public PageControls {
 public:
  // groups: ranges [first, last] of radio buttons, one checked at a time.
  explicit TableControls(std::vector<std::pair<int, int>> groups = {}) : groups_(std::move(groups)) {}

  bool checked(int id) const override { return at(id).checked; }
  void setChecked(int id, bool on) override {
    if (on)
      for (auto [first, last] : groups_)
        if (id >= first && id <= last)
          for (int other = first; other <= last; ++other) controls[other].checked = false;
    controls[id].checked = on;
  }
  void setEnabled(int id, bool on) override { controls[id].enabled = on; }
  void setVisible(int id, bool on) override { controls[id].visible = on; }
  void setText(int id, const std::string& text) override { controls[id].text = text; }
  int position(int id) const override { return at(id).position; }
  void setPosition(int id, int position) override { controls[id].position = position; }
  void setRange(int id, int low, int high) override {
    controls[id].low = low;
    controls[id].high = high;
  }
  void setEntries(int id, const std::vector<std::string>& entries) override {
    controls[id].entries = entries;
    controls[id].position = -1;
  }

  const ControlState& at(int id) const {
    static const ControlState kMissing;
    auto it = controls.find(id);
    return it == controls.end() ? kMissing : it->second;
  }

  std::map<int, ControlState> controls;

 private:
  std::vector<std::pair<int, int>> groups_;
};

}  // namespace wavenel::test
