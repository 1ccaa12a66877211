#include "config_win32/win32_page_controls.h"

#include <commctrl.h>

#include "config_win32/wide_text.h"

namespace wavenel::win32dialog {

bool isClass(HWND window, const wchar_t* name) {
  wchar_t found[64] = {};
  return window && GetClassNameW(window, found, 64) && lstrcmpiW(found, name) == 0;
}

bool Win32PageControls::checked(int id) const { return IsDlgButtonChecked(page_, id) == BST_CHECKED; }

void Win32PageControls::setChecked(int id, bool on) {
  if (HWND button = GetDlgItem(page_, id)) SendMessageW(button, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Win32PageControls::setEnabled(int id, bool on) {
  if (HWND control = GetDlgItem(page_, id)) EnableWindow(control, on);
}

void Win32PageControls::setVisible(int id, bool on) {
  if (HWND control = GetDlgItem(page_, id)) ShowWindow(control, on ? SW_SHOWNA : SW_HIDE);
}

void Win32PageControls::setText(int id, const std::string& text) {
  if (HWND control = GetDlgItem(page_, id)) SetWindowTextW(control, fromUtf8(text).c_str());
}

int Win32PageControls::position(int id) const {
  HWND control = GetDlgItem(page_, id);
  if (isClass(control, TRACKBAR_CLASSW)) return static_cast<int>(SendMessageW(control, TBM_GETPOS, 0, 0));
  if (isClass(control, WC_COMBOBOXW)) return static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0));
  return 0;
}

void Win32PageControls::setPosition(int id, int position) {
  HWND control = GetDlgItem(page_, id);
  if (isClass(control, TRACKBAR_CLASSW)) SendMessageW(control, TBM_SETPOS, TRUE, position);
  else if (isClass(control, WC_COMBOBOXW)) SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
}

void Win32PageControls::setRange(int id, int low, int high) {
  HWND control = GetDlgItem(page_, id);
  if (!isClass(control, TRACKBAR_CLASSW)) return;
  SendMessageW(control, TBM_SETRANGEMIN, FALSE, low);
  SendMessageW(control, TBM_SETRANGEMAX, TRUE, high);
}

void Win32PageControls::setEntries(int id, const std::vector<std::string>& entries) {
  HWND list = GetDlgItem(page_, id);
  if (!isClass(list, WC_COMBOBOXW)) return;
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  for (const std::string& entry : entries)
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(fromUtf8(entry).c_str()));
}

}  // namespace wavenel::win32dialog
