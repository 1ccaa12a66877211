#include "config_win32/help_about_pages.h"

#include <commctrl.h>

#include <iterator>

#include "config_win32/wide_text.h"
#include "dialog/dialog_ids.h"
#include "dialog/help_about.h"
#include "dialog/link_target.h"

namespace wavenel::win32dialog {
namespace {

void setText(HWND page, int id, const std::string& utf8) {
  SetDlgItemTextW(page, id, fromUtf8(withCrLf(utf8)).c_str());
}

}  // namespace

void HelpPage::setUp(HWND page) {
  HWND list = GetDlgItem(page, kHelpKeyList);
  if (!list) return;
  const std::optional<std::vector<HelpRow>> rows = helpRows();
  if (!rows) return;  // no text: no columns either
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  for (int c = 0; c < static_cast<int>(std::size(kHelpColumns)); ++c) {
    const HelpColumn& column = kHelpColumns[c];
    std::wstring title = fromUtf8(translated(column.title));
    LVCOLUMNW entry{};
    entry.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    entry.fmt = column.align == ColumnAlign::Centre ? LVCFMT_CENTER : LVCFMT_LEFT;
    entry.cx = column.width < 0 ? 400 : column.width;
    entry.pszText = title.data();
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&entry));
  }
  int index = 0;
  for (const HelpRow& row : *rows) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = const_cast<wchar_t*>(L"");
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    const std::wstring cells[] = {fromUtf8(row.keys), fromUtf8(row.function)};
    for (int sub = 1; sub <= 2; ++sub) {
      std::wstring cell = cells[sub - 1];
      item.iSubItem = sub;
      item.pszText = cell.data();
      SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    }
    ++index;
  }
  for (int c = 0; c < static_cast<int>(std::size(kHelpColumns)); ++c) {
    const int width = kHelpColumns[c].width < 0 ? LVSCW_AUTOSIZE_USEHEADER : kHelpColumns[c].width;
    SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c), width);
  }
}

void AboutPage::setUp(HWND page) {
  const AboutTexts texts = aboutTexts();
  setText(page, kLinkButton, texts.link);
  if (!linkAddress()) ShowWindow(GetDlgItem(page, kLinkButton), SW_HIDE);
  setText(page, kNoticeLabel, texts.notice);
  setText(page, kCreditsText, texts.credits);
  SetDlgItemTextW(page, kPlatformLabel, L"Windows, 64-bit");
  showBuild();
}

bool AboutPage::command(int id, int code) {
  if (code != BN_CLICKED) return false;
  if (id == kVersionButton) {
    switchBuildDisplay();
    showBuild();
  } else if (id == kLinkButton) {
    link_();
  } else {
    return false;
  }
  return true;
}

void AboutPage::showBuild() { setText(window(), kBuildLabel, buildLabel()); }

}  // namespace wavenel::win32dialog
