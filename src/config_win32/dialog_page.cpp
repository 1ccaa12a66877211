#include "config_win32/dialog_page.h"

#include <initializer_list>

#include "config_win32/wide_text.h"
#include "dialog/dialog_ids.h"
#include "library/texts.h"

namespace wavenel::win32dialog {
namespace {

HFONT arial(int pixels, int weight) {
  return CreateFontW(-pixels, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH | FF_SWISS, L"Arial");
}

HICON icon(int id, int size) {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0));
}

}  // namespace

DialogLook::DialogLook(const DialogScale& scale)
    : scale_(scale),
      iconSize_(scale.scaled(32)),
      linkFont_(arial(scale.scaled(14), FW_BOLD)),
      controlFont_(arial(scale.scaled(12), FW_BOLD)),
      programIcon_(icon(kProgramIcon, iconSize_)),
      insertIcon_(icon(kInsertIcon, iconSize_)),
      removeIcon_(icon(kRemoveIcon, iconSize_)) {}

void DialogLook::drawIconCentred(HDC dc, const RECT& box, HICON picture) const {
  if (!picture) return;
  DrawIconEx(dc, (box.left + box.right - iconSize_) / 2, (box.top + box.bottom - iconSize_) / 2, picture, iconSize_,
             iconSize_, 0, nullptr, DI_NORMAL);
}

DialogLook::~DialogLook() {
  for (HFONT font : {linkFont_, controlFont_})
    if (font) DeleteObject(font);
  for (HICON picture : {programIcon_, insertIcon_, removeIcon_})
    if (picture) DestroyIcon(picture);
}

void DialogLook::drawButton(const DRAWITEMSTRUCT& item) const {
  HDC dc = item.hDC;
  RECT box = item.rcItem;
  const bool pressed = item.itemState & ODS_SELECTED, focused = item.itemState & ODS_FOCUS;
  if (item.itemAction == ODA_FOCUS) {  // only the focus changed
    RECT inner = box;
    InflateRect(&inner, -3, -3);
    DrawFocusRect(dc, &inner);
    return;
  }
  FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
  const int id = static_cast<int>(item.CtlID);
  if (id == kProgramIconButton) {  // the icon only, no edge
    drawIconCentred(dc, box, programIcon_);
    return;
  }
  DrawEdge(dc, &box, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  if (id == kInsertButton || id == kRemoveButton) {
    drawIconCentred(dc, box, id == kInsertButton ? insertIcon_ : removeIcon_);
  } else {
    wchar_t text[256] = {};
    GetWindowTextW(item.hwndItem, text, 256);
    HGDIOBJ old = SelectObject(dc, id == kLinkButton ? linkFont_ : controlFont_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(item.hwndItem) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    RECT textBox = box;
    if (pressed) OffsetRect(&textBox, 1, 1);
    DrawTextW(dc, text, -1, &textBox, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
  }
  if (focused) {
    RECT inner = box;
    InflateRect(&inner, -3, -3);
    DrawFocusRect(dc, &inner);
  }
}

void translateLabels(HWND window) {
  EnumChildWindows(
      window,
      [](HWND control, LPARAM) -> BOOL {
        wchar_t label[512] = {};
        if (GetWindowTextW(control, label, 512) <= 0) return TRUE;
        const std::string english = toUtf8(label);
        const char* shown = translated("dialog", english.c_str());
        if (shown != english.c_str()) SetWindowTextW(control, fromUtf8(shown).c_str());
        return TRUE;
      },
      0);
}

INT_PTR CALLBACK pageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    translateLabels(window);
    auto* page = reinterpret_cast<DialogPage*>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    page->window_ = window;
    page->setUp(window);
    return FALSE;  // the frame sets the focus
  }
  auto* page = reinterpret_cast<DialogPage*>(GetWindowLongPtrW(window, DWLP_USER));
  if (!page) return FALSE;
  switch (message) {
    case WM_COMMAND:
      return page->command(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (!page->notify(*reinterpret_cast<const NMHDR*>(lParam), result)) return FALSE;
      SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
      return TRUE;
    }
    case WM_HSCROLL:
      if (lParam) page->scrolled(reinterpret_cast<HWND>(lParam));
      return TRUE;
    case WM_CTLCOLORSTATIC: {
      // The read-only panes keep a white page to read from.
      const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
      if (id != kInformationPane && id != kCreditsText) return FALSE;
      SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
      return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    }
    case WM_DRAWITEM:
      if (page->look) page->look->drawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    default: {
      LRESULT result = 0;
      if (!page->message(message, wParam, lParam, result)) return FALSE;
      SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
      return TRUE;
    }
  }
}

}  // namespace wavenel::win32dialog
