#pragma once
// A page's controls as the dialog's logic sees them, found by their ids.
// Each toolkit implements this over its own widgets; a control the page
// does not have reads as unchecked and at position 0, and ignores the rest.

#include <string>
#include <vector>

namespace wavenel {

class PageControls {
 public:
  virtual ~PageControls() = default;
  // Check boxes and radio buttons; unchecking a radio button leaves its group with none.
  virtual bool checked(int id) const = 0;
  virtual void setChecked(int id, bool on) = 0;
  virtual void setEnabled(int id, bool on) = 0;
  virtual void setVisible(int id, bool on) = 0;
  // Labels and buttons; UTF-8.
  virtual void setText(int id, const std::string& text) = 0;
  // A slider's position or a drop-down list's selected entry (-1 for none).
  virtual int position(int id) const = 0;
  virtual void setPosition(int id, int position) = 0;
  virtual void setRange(int id, int low, int high) = 0;
  // A drop-down list's entries, UTF-8; none selected.
  virtual void setEntries(int id, const std::vector<std::string>& entries) = 0;
};

}  // namespace wavenel
