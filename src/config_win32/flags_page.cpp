#include "config_win32/flags_page.h"

#include <commdlg.h>

#include <algorithm>

#include "config_win32/wide_text.h"
#include "dialog/record_icons.h"
#include "library/flag_catalog.h"

namespace wavenel::win32dialog {
namespace {

constexpr COLORREF kDragTransparent = RGB(0, 255, 255);
constexpr int kDragHotSpot = 16;  // pixels into the 32-pixel image

// The record's 32-pixel icon as a one-image list for dragging.
HIMAGELIST dragImageOf(std::int32_t id) {
  CatalogRecord* record = findRecord(id);
  const Bitmap* icon = record ? recordIcon(*record, IconSize::Medium) : nullptr;
  if (!icon) return nullptr;
  HIMAGELIST image = ImageList_Create(icon->width(), icon->height(), ILC_COLOR32 | ILC_MASK, 1, 0);
  HBITMAP dib = dibOf(*icon);
  if (image && dib) ImageList_AddMasked(image, dib, kDragTransparent);
  if (dib) DeleteObject(dib);
  return image;
}

}  // namespace

FlagsPage::~FlagsPage() {
  if (dragImage_) ImageList_Destroy(dragImage_);
}

void FlagsPage::setUp(HWND page) {
  controls_.emplace(page);
  lists_.emplace(page);
  // The folders stand in one row, side by side, however tall the list
  // is at the screen's DPI; the flags in a grid.
  HWND folders = lists_->window(ListKind::Folder), flags = lists_->window(ListKind::Flag);
  SetWindowLongPtrW(folders, GWL_STYLE, GetWindowLongPtrW(folders, GWL_STYLE) | LVS_ALIGNLEFT | LVS_NOLABELWRAP);
  RECT folderArea;
  GetClientRect(folders, &folderArea);
  SendMessageW(folders, LVM_SETICONSPACING, 0, MAKELPARAM(72, std::max<LONG>(32 + 16, folderArea.bottom)));
  SendMessageW(flags, LVM_SETICONSPACING, 0, MAKELPARAM(64 + 6, 64 + 6));
  model_.emplace(*controls_, *lists_, chooser_);
  model_->setUp();
}

void FlagsPage::selectFolder(int index) {
  model_->selectFolder(index);
  SetFocus(lists_->window(ListKind::Folder));
}

bool FlagsPage::command(int id, int code) { return code == BN_CLICKED && model_->command(id); }

bool FlagsPage::notify(const NMHDR& header, LRESULT& result) {
  const std::optional<ListKind> list = Win32ListControls::listOf(static_cast<int>(header.idFrom));
  if (!list) return false;
  result = 0;
  switch (header.code) {
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      if (change.iItem >= 0 && (change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED))
        model_->itemSelected(*list, change.iItem);
      return true;
    }
    case NM_DBLCLK:
      model_->doubleClicked(*list, reinterpret_cast<const NMITEMACTIVATE&>(header).iItem);
      return true;
    case LVN_BEGINDRAG:
      beginDrag(*list, reinterpret_cast<const NMLISTVIEW&>(header).iItem);
      return true;
    case LVN_KEYDOWN: {
      const WORD key = reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey;
      if (key == VK_INSERT) model_->keyPressed(*list, FlagListsModel::Key::Insert);
      else if (key == VK_DELETE) model_->keyPressed(*list, FlagListsModel::Key::Delete);
      return true;
    }
    default:
      return false;
  }
}

// The drag image follows the cursor, which is hidden meanwhile; the mouse
// stays with the page until the button is released.
void FlagsPage::beginDrag(ListKind list, int row) {
  if (model_->dragging()) return;
  const std::optional<std::int32_t> id = model_->beginDrag(list, row);
  if (!id) return;
  dragged_ = *id;
  dragImage_ = dragImageOf(*id);
  POINT at;
  GetCursorPos(&at);
  if (dragImage_ && ImageList_BeginDrag(dragImage_, 0, kDragHotSpot, kDragHotSpot)) ImageList_DragEnter(nullptr, at.x, at.y);
  ShowCursor(FALSE);
  SetCapture(window());
}

void FlagsPage::highlightDrop(std::optional<int> row) {
  HWND set = lists_->window(ListKind::Set);
  LVITEMW item{};
  item.stateMask = LVIS_DROPHILITED;
  SendMessageW(set, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
  if (row && *row >= 0) {
    item.state = LVIS_DROPHILITED;
    SendMessageW(set, LVM_SETITEMSTATE, static_cast<WPARAM>(*row), reinterpret_cast<LPARAM>(&item));
  }
}

void FlagsPage::moveDrag(POINT screen) {
  if (dragImage_) ImageList_DragMove(screen.x, screen.y);
  // The list repaints with the image hidden, so none of it stays behind.
  if (dragImage_) ImageList_DragShowNolock(FALSE);
  highlightDrop(lists_->rowAt(ListKind::Set, screen));
  UpdateWindow(lists_->window(ListKind::Set));
  if (dragImage_) ImageList_DragShowNolock(TRUE);
}

void FlagsPage::endDrag(std::optional<POINT> screen) {
  highlightDrop(std::nullopt);
  if (dragImage_) {
    ImageList_DragLeave(nullptr);
    ImageList_EndDrag();
    ImageList_Destroy(dragImage_);
    dragImage_ = nullptr;
  }
  const std::optional<int> row = screen ? lists_->rowAt(ListKind::Set, *screen) : std::nullopt;
  if (row) model_->dropOnSet(*row, dragged_);
  else model_->endDrag();  // released off the set list: a set entry dragged off stays removed
  dragged_ = -1;
  ShowCursor(TRUE);
  // Ended first: the capture's end that this reports finds no drag.
  if (GetCapture() == window()) ReleaseCapture();
}

bool FlagsPage::message(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
  result = 0;
  if (!model_ || !model_->dragging()) return false;
  if (message == WM_CAPTURECHANGED) {
    if (reinterpret_cast<HWND>(lParam) != window()) endDrag(std::nullopt);
    return true;
  }
  if (message != WM_MOUSEMOVE && message != WM_LBUTTONUP) return false;
  POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ClientToScreen(window(), &at);
  if (message == WM_MOUSEMOVE) moveDrag(at);
  else endDrag(at);
  return true;
}

void FlagsPage::scrolled(HWND slider) {
  if (GetDlgCtrlID(slider) == kDelaySlider) model_->delayMoved(static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0)));
}

PhotoChooser fileDialogChooser(HWND owner) {
  return [owner](const PhotoChooserRequest& request) {
    std::vector<std::string> chosen;
    std::wstring filter = fromUtf8(request.filterName);
    filter += L'\0';
    filter += fromUtf8(request.filterPattern);
    filter += L'\0';
    std::wstring result(request.resultLength, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = result.data();
    dialog.nMaxFile = static_cast<DWORD>(result.size());
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | (request.multipleFiles ? OFN_ALLOWMULTISELECT : 0) |
                   (request.filesMustExist ? OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST : 0) |
                   (request.keepCurrentDirectory ? OFN_NOCHANGEDIR : 0);
    if (!GetOpenFileNameW(&dialog)) return chosen;
    // One full path, or the folder and then the names, each ended by a NUL.
    for (const wchar_t* at = result.c_str(); *at; at += wcslen(at) + 1) chosen.push_back(toUtf8(at));
    return chosen;
  };
}

}  // namespace wavenel::win32dialog
