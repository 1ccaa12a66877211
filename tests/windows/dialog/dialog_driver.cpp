#include "windows/dialog/dialog_driver.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <thread>

#include "config_win32/settings_dialog.h"
#include "dialog/dialog_ids.h"
#include "support/wait_until.h"

namespace wavenel::test {
namespace {

BOOL CALLBACK findFrame(HWND window, LPARAM out) {
  if (!IsWindowVisible(window) || !GetDlgItem(window, kTabControl)) return TRUE;
  *reinterpret_cast<HWND*>(out) = window;
  return FALSE;
}

// The dialog's frame once it shows, or null when it does not in time.
HWND waitForFrame(DWORD thread) {
  HWND frame = nullptr;
  waitUntil([&] {
    EnumThreadWindows(thread, findFrame, reinterpret_cast<LPARAM>(&frame));
    return frame != nullptr;
  });
  return frame;
}

}  // namespace

int runDriven(int page, const std::function<void(HWND frame)>& script, DialogOwner* owner) {
  const DWORD dialogThread = GetCurrentThreadId();
  std::thread driver([&] {
    HWND frame = waitForFrame(dialogThread);
    if (!frame) {
      ADD_FAILURE() << "the dialog did not show";
      return;
    }
    script(frame);
    // A closing frame ignores this.
    PostMessageW(frame, WM_COMMAND, IDCANCEL, 0);
  });
  const int result = runSettingsDialog(owner, page);
  driver.join();
  return result;
}

HWND dialogControl(HWND frame, int templateId, int id) {
  HWND parent = templateId ? GetDlgItem(frame, templateId) : frame;
  return parent ? GetDlgItem(parent, id) : nullptr;
}

void click(HWND button) {
  ASSERT_NE(button, nullptr);
  SendMessageW(button, BM_CLICK, 0, 0);
}

void chooseTab(HWND frame, int tab) {
  HWND tabs = GetDlgItem(frame, kTabControl);
  ASSERT_NE(tabs, nullptr);
  SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
  NMHDR change{tabs, static_cast<UINT_PTR>(kTabControl), static_cast<UINT>(TCN_SELCHANGE)};
  SendMessageW(frame, WM_NOTIFY, kTabControl, reinterpret_cast<LPARAM>(&change));
}

void selectListItem(HWND list, int row) {
  ASSERT_NE(list, nullptr);
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

}  // namespace wavenel::test
