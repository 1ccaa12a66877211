#include "config_win32/win32_page_controls.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <cstring>

#include "config_win32/wide_text.h"
#include "dialog/dialog_ids.h"
#include "dialog/record_icons.h"
#include "library/flag_catalog.h"
#include "library/texts.h"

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

namespace {

// Each list's control, the size of its icons, and whether its items show
// their record's title.
struct ListRow {
  int id;
  IconSize icons;
  bool titled;
};
constexpr ListRow kLists[] = {
    {kFolderList, IconSize::Medium, true},
    {kFlagList, IconSize::Large, false},
    {kSetList, IconSize::Small, true},
    {kPhotoList, IconSize::Small, true},
};
const ListRow& rowOf(ListKind list) { return kLists[static_cast<int>(list)]; }

std::wstring titleOf(std::int32_t id) {
  CatalogRecord* record = findRecord(id);
  return record ? fromUtf8(recordTitle(*record)) : std::wstring();
}

// The RTF text handed to the rich edit control piece by piece.
struct RtfSource {
  const char* at;
  std::size_t left;
};
DWORD CALLBACK readRtf(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
  auto& source = *reinterpret_cast<RtfSource*>(cookie);
  const std::size_t n = std::min(source.left, static_cast<std::size_t>(std::max(0L, wanted)));
  std::memcpy(buffer, source.at, n);
  source.at += n;
  source.left -= n;
  *given = static_cast<LONG>(n);
  return 0;
}

}  // namespace

HBITMAP dibOf(const Bitmap& bitmap) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = bitmap.width();
  info.bmiHeader.biHeight = -bitmap.height();  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib) return nullptr;
  auto* out = static_cast<std::uint32_t*>(bits);
  for (std::uint32_t pixel : bitmap.pixels()) *out++ = pixel | 0xFF000000u;
  return dib;
}

Win32ListControls::Win32ListControls(HWND page) : page_(page) {
  for (int k = 0; k < 4; ++k) {
    const auto kind = static_cast<ListKind>(k);
    HWND list = window(kind);
    if (!list) continue;
    const int side = iconPixels(rowOf(kind).icons);
    icons_[static_cast<std::size_t>(k)].list = ImageList_Create(side, side, ILC_COLOR32, 16, 16);
    const bool lines = (GetWindowLongPtrW(list, GWL_STYLE) & LVS_TYPEMASK) == LVS_REPORT;
    SendMessageW(list, LVM_SETIMAGELIST, lines ? LVSIL_SMALL : LVSIL_NORMAL,
                 reinterpret_cast<LPARAM>(icons_[static_cast<std::size_t>(k)].list));
    if (!lines) continue;
    // One column as wide as the list: each item a line.
    RECT client;
    GetClientRect(list, &client);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = client.right - GetSystemMetrics(SM_CXVSCROLL);
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  }
}

HWND Win32ListControls::window(ListKind list) const { return GetDlgItem(page_, rowOf(list).id); }

std::optional<ListKind> Win32ListControls::listOf(int id) {
  for (int k = 0; k < 4; ++k)
    if (kLists[k].id == id) return static_cast<ListKind>(k);
  return std::nullopt;
}

int Win32ListControls::imageOf(ListKind list, std::int32_t id) {
  Icons& icons = icons_[static_cast<std::size_t>(list)];
  if (auto known = icons.index.find(id); known != icons.index.end()) return known->second;
  CatalogRecord* record = findRecord(id);
  const Bitmap* icon = record ? recordIcon(*record, rowOf(list).icons) : nullptr;
  int image = -1;
  if (icon && !icon->empty() && icons.list) {
    if (HBITMAP dib = dibOf(*icon)) {
      image = ImageList_Add(icons.list, dib, nullptr);
      DeleteObject(dib);
    }
  }
  return icons.index[id] = image;
}

void Win32ListControls::putItem(ListKind list, int row, std::int32_t id, const std::wstring& text, UINT message) {
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = row;
  item.pszText = const_cast<wchar_t*>(text.c_str());
  item.iImage = imageOf(list, id);
  item.lParam = id;
  SendMessageW(window(list), message, 0, reinterpret_cast<LPARAM>(&item));
}

void Win32ListControls::setItems(ListKind list, const std::vector<std::int32_t>& ids) {
  HWND view = window(list);
  SendMessageW(view, WM_SETREDRAW, FALSE, 0);
  SendMessageW(view, LVM_DELETEALLITEMS, 0, 0);
  for (int row = 0; row < static_cast<int>(ids.size()); ++row) insertItem(list, row, ids[static_cast<std::size_t>(row)]);
  SendMessageW(view, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(view, nullptr, TRUE);
}

void Win32ListControls::insertItem(ListKind list, int row, std::int32_t id) {
  putItem(list, row, id, rowOf(list).titled ? titleOf(id) : std::wstring(), LVM_INSERTITEMW);
}

void Win32ListControls::removeItem(ListKind list, int row) {
  SendMessageW(window(list), LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
}

void Win32ListControls::replaceItem(ListKind list, int row, std::int32_t id) {
  if (row >= 0 && row < static_cast<int>(SendMessageW(window(list), LVM_GETITEMCOUNT, 0, 0)))
    putItem(list, row, id, rowOf(list).titled ? titleOf(id) : std::wstring(), LVM_SETITEMW);
}

int Win32ListControls::selectedRow(ListKind list) const {
  return static_cast<int>(SendMessageW(window(list), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void Win32ListControls::selectRow(ListKind list, int row) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(window(list), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  SendMessageW(window(list), LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

std::int32_t Win32ListControls::idAt(ListKind list, int row) const {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (row < 0 || !SendMessageW(window(list), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return -1;
  return static_cast<std::int32_t>(item.lParam);
}

std::optional<int> Win32ListControls::rowAt(ListKind list, POINT screen) const {
  HWND view = window(list);
  RECT box;
  GetWindowRect(view, &box);
  if (!PtInRect(&box, screen)) return std::nullopt;
  LVHITTESTINFO hit{};
  hit.pt = screen;
  ScreenToClient(view, &hit.pt);
  const int row = static_cast<int>(SendMessageW(view, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  return (hit.flags & LVHT_ONITEM) ? row : -1;
}

// The rich edit control reads the RTF itself: bold headings, hanging
// indents and tabs as the text sets them.
void Win32ListControls::showInformation(const char* rtf) {
  HWND pane = GetDlgItem(page_, kInformationPane);
  if (!rtf || !*rtf) {
    SetWindowTextW(pane, L"");
    return;
  }
  RtfSource source{rtf, std::strlen(rtf)};
  EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, readRtf};
  SendMessageW(pane, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
  SendMessageW(pane, EM_SETSEL, 0, 0);
  SendMessageW(pane, WM_VSCROLL, SB_TOP, 0);
}

void Win32ListControls::PhotoItems::deleteAllItems() {
  SendMessageW(lists_.window(ListKind::Photo), LVM_DELETEALLITEMS, 0, 0);
}

void Win32ListControls::PhotoItems::insertItem(int index, const std::string& text, std::int32_t data) {
  lists_.putItem(ListKind::Photo, index, data, fromUtf8(text), LVM_INSERTITEMW);
}

}  // namespace wavenel::win32dialog
