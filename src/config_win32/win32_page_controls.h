#pragma once
// The dialog logic's view of a page, over the page's Win32 controls: each
// control is the child window of the page dialog that carries its id.

#include <windows.h>

#include "dialog/page_controls.h"

namespace wavenel::win32dialog {

class Win32PageControls : public PageControls {
 public:
  explicit Win32PageControls(HWND page) : page_(page) {}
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
  HWND page_;
};

// Whether window is of the Win32 class name (case ignored).
bool isClass(HWND window, const wchar_t* name);

}  // namespace wavenel::win32dialog
