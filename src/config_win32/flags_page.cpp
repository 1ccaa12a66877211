#include "config_win32/flags_page.h"

#include <commdlg.h>

#include "config_win32/wide_text.h"
#include "dialog/rtf_reader.h"
#include "platform/bitmap.h"
#include "library/flag_catalog.h"
#include "library/texts.h"
#include "settings/settings.h"

namespace wavenel::win32dialog {
namespace {

constexpr int kFolderIcon = 32, kFlagIcon = 64;  // pixels

std::wstring titleOf(std::int32_t id) {
  CatalogRecord* record = findRecord(id);
  return record ? fromUtf8(recordTitle(*record)) : std::wstring();
}

// The information text as the edit control shows it: paragraphs on lines.
std::wstring plainText(const char* rtf) {
  std::string text;
  for (const RtfParagraph& paragraph : readRtf(rtf).paragraphs) {
    for (const RtfRun& run : paragraph.runs) text += run.text;
    text += "\r\n";
  }
  return fromCp1252(text);
}

// A 32-bit top-down DIB of the bitmap, opaque.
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

int selectedItem(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); }

std::int32_t itemId(HWND list, int row) {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (row < 0 || !SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return -1;
  return static_cast<std::int32_t>(item.lParam);
}

void selectItem(HWND list, int row) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

void addItem(HWND list, int row, const std::wstring& text, int image, std::int32_t id) {
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = row;
  item.pszText = const_cast<wchar_t*>(text.c_str());
  item.iImage = image;
  item.lParam = id;
  SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

}  // namespace

// The Delete key on the set list removes its selected entry.
LRESULT CALLBACK FlagsPage::setListKeys(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR page) {
  if (message == WM_KEYDOWN && wParam == VK_DELETE) {
    auto* self = reinterpret_cast<FlagsPage*>(page);
    self->removeSetEntry(static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)));
    self->model_->commandDone();
    return 0;
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(list, setListKeys, 0);
  return DefSubclassProc(list, message, wParam, lParam);
}

FlagsPage::~FlagsPage() { setPhotoListView(nullptr); }

int FlagsPage::imageOf(std::int32_t id, IconSize size, Icons& icons) {
  if (auto known = icons.index.find(id); known != icons.index.end()) return known->second;
  CatalogRecord* record = findRecord(id);
  const Bitmap* icon = record ? recordIcon(*record, size) : nullptr;
  int image = -1;
  if (icon && !icon->empty()) {
    if (HBITMAP dib = dibOf(*icon)) {
      image = ImageList_Add(icons.list, dib, nullptr);
      DeleteObject(dib);
    }
  }
  return icons.index[id] = image;
}

void FlagsPage::setUp(HWND page) {
  controls_.emplace(page);
  model_.emplace(*controls_);
  model_->setUp();
  // The list views own their image lists and destroy them with themselves.
  folderIcons_.list = ImageList_Create(kFolderIcon, kFolderIcon, ILC_COLOR32, 8, 8);
  flagIcons_.list = ImageList_Create(kFlagIcon, kFlagIcon, ILC_COLOR32, 64, 64);
  HWND folders = control(kFolderList), flags = control(kFlagList);
  SendMessageW(folders, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(folderIcons_.list));
  SendMessageW(flags, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(flagIcons_.list));
  // The folders stand in one row, side by side; the flags in a grid.
  SetWindowLongPtrW(folders, GWL_STYLE, GetWindowLongPtrW(folders, GWL_STYLE) | LVS_ALIGNLEFT | LVS_NOLABELWRAP);
  SendMessageW(folders, LVM_SETICONSPACING, 0, MAKELPARAM(72, kFolderIcon + 16));
  SendMessageW(flags, LVM_SETICONSPACING, 0, MAKELPARAM(kFlagIcon + 6, kFlagIcon + 6));
  fillFolders();
  HWND set = control(kSetList);
  MakeDragList(set);
  SetWindowSubclass(set, setListKeys, 0, reinterpret_cast<DWORD_PTR>(this));
  SendMessageW(set, LB_RESETCONTENT, 0, 0);
  for (int row = 0; row < setRows(); ++row)
    SendMessageW(set, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(titleOf(setIdAt(row)).c_str()));
  SendMessageW(set, LB_SETCURSEL, static_cast<WPARAM>(setRows() - 1), 0);
  deleteAllItems();
  const std::vector<PhotoItem> items = photoItems();
  for (std::size_t k = 0; k < items.size(); ++k) insertItem(static_cast<int>(k), items[k].title, items[k].id);
  setPhotoListView(this);
  SetDlgItemTextW(page, kInformationPane, L"");
  setPhotoMode(false);
  setUpDone_ = true;
}

void FlagsPage::fillFolders() {
  HWND list = control(kFolderList);
  folders_ = folderIds();
  for (int row = 0; row < static_cast<int>(folders_.size()); ++row) {
    const std::int32_t id = folders_[static_cast<std::size_t>(row)];
    addItem(list, row, titleOf(id), imageOf(id, IconSize::Medium, folderIcons_), id);
  }
}

void FlagsPage::selectFolder(int index) {
  if (index < 0 || index >= static_cast<int>(folders_.size())) return;
  selectItem(control(kFolderList), index);
  SetFocus(control(kFolderList));
}

void FlagsPage::folderChosen(int row) {
  model_->folderChosen(row);
  const std::int32_t id = folders_[static_cast<std::size_t>(row)];
  showInformation(id);
  setPhotoMode(isPhotoFolder(id));
  if (!setUpDone_) return;
  HWND flags = control(kFlagList);
  SendMessageW(flags, WM_SETREDRAW, FALSE, 0);
  SendMessageW(flags, LVM_DELETEALLITEMS, 0, 0);
  members_ = folderMembers(id);
  for (int k = 0; k < static_cast<int>(members_.size()); ++k) {
    const std::int32_t member = members_[static_cast<std::size_t>(k)];
    addItem(flags, k, L"", imageOf(member, IconSize::Large, flagIcons_), member);
  }
  SendMessageW(flags, WM_SETREDRAW, TRUE, 0);
  if (!members_.empty()) selectItem(flags, 0);
}

void FlagsPage::showInformation(std::int32_t id) { SetDlgItemTextW(window(), kInformationPane, plainText(informationOf(id)).c_str()); }

void FlagsPage::setPhotoMode(bool on) {
  photoMode_ = on;
  controls_->setVisible(kFlagList, !on);
  for (int id : {kPhotoList, kAddPhotos, kRemovePhoto}) controls_->setVisible(id, on);
}

std::int32_t FlagsPage::selectedId(ListKind kind) const {
  switch (kind) {
    case ListKind::Folder: return itemId(control(kFolderList), selectedItem(control(kFolderList)));
    case ListKind::Flag: return itemId(control(kFlagList), selectedItem(control(kFlagList)));
    case ListKind::Set: return setIdAt(static_cast<int>(SendMessageW(control(kSetList), LB_GETCURSEL, 0, 0)));
    case ListKind::Photo: {
      const LRESULT row = SendMessageW(control(kPhotoList), LB_GETCURSEL, 0, 0);
      return row == LB_ERR ? -1 : static_cast<std::int32_t>(SendMessageW(control(kPhotoList), LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
    }
  }
  return -1;
}

void FlagsPage::insertRecord(std::int32_t id) {
  insertAt(static_cast<int>(SendMessageW(control(kSetList), LB_GETCURSEL, 0, 0)), id);
}

void FlagsPage::insertAt(int row, std::int32_t id) {
  if (!joinsSet(id)) return;
  HWND set = control(kSetList);
  const int at = insertIntoSet(row, id);
  SendMessageW(set, LB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(titleOf(id).c_str()));
  SendMessageW(set, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

void FlagsPage::removeSetEntry(int row) {
  if (!removeFromSetAt(row)) return;
  HWND set = control(kSetList);
  SendMessageW(set, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
  SendMessageW(set, LB_SETCURSEL, static_cast<WPARAM>(row < setRows() ? row : setRows() - 1), 0);
}

void FlagsPage::insertSelected(ListKind kind) { insertRecord(selectedId(kind)); }

bool FlagsPage::command(int id, int code) {
  HWND set = control(kSetList);
  if (id == kSetList || id == kPhotoList) {
    const ListKind kind = id == kSetList ? ListKind::Set : ListKind::Photo;
    if (code == LBN_SELCHANGE) showInformation(selectedId(kind));
    else if (code == LBN_DBLCLK && behaviourOf(kind).doubleClickRemoves)
      removeSetEntry(static_cast<int>(SendMessageW(set, LB_GETCURSEL, 0, 0)));
    else if (code == LBN_DBLCLK) insertSelected(kind);
    else return false;
    model_->commandDone();
    return true;
  }
  if (code != BN_CLICKED) return false;
  switch (id) {
    case kInsertButton: insertSelected(insertSource(photoMode_)); break;
    case kRemoveButton: removeSetEntry(static_cast<int>(SendMessageW(set, LB_GETCURSEL, 0, 0))); break;
    case kRandomOrder: model_->randomOrderClicked(); break;
    case kAddPhotos: changePhotos([this] { addPhotos(photoFolderPath(), chooser_); }); break;
    case kRemovePhoto:
      if (std::int32_t photo = selectedId(ListKind::Photo); photo >= 0)
        changePhotos([photo] { removePhoto(photo, photoFolderPath()); });
      break;
    default: return false;
  }
  model_->commandDone();
  return true;
}

bool FlagsPage::notify(const NMHDR& header, LRESULT& result) {
  const int id = static_cast<int>(header.idFrom);
  if (id != kFolderList && id != kFlagList) return false;
  const ListKind kind = id == kFolderList ? ListKind::Folder : ListKind::Flag;
  result = 0;
  if (header.code == LVN_ITEMCHANGED) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    if (change.iItem < 0 || !(change.uNewState & LVIS_SELECTED) || (change.uOldState & LVIS_SELECTED)) return true;
    if (kind == ListKind::Folder) folderChosen(change.iItem);
    else showInformation(itemId(header.hwndFrom, change.iItem));
  } else if (header.code == NM_DBLCLK) {
    const auto& click = reinterpret_cast<const NMITEMACTIVATE&>(header);
    if (click.iItem >= 0) insertRecord(itemId(header.hwndFrom, click.iItem));
    model_->commandDone();
  } else if (header.code == LVN_BEGINDRAG) {
    beginListDrag(reinterpret_cast<const NMLISTVIEW&>(header));
  } else if (header.code == LVN_KEYDOWN) {
    if (reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey != VK_INSERT) return true;
    insertSelected(kind);
    model_->commandDone();
  } else {
    return false;
  }
  return true;
}

std::optional<int> FlagsPage::setRowAt(POINT screen) const {
  HWND set = control(kSetList);
  RECT box;
  GetWindowRect(set, &box);
  if (!PtInRect(&box, screen)) return std::nullopt;
  return LBItemFromPt(set, screen, FALSE);
}

void FlagsPage::drop(std::optional<int> row) {
  DrawInsert(window(), control(kSetList), -1);
  if (!row) {
    drag_.end();  // released off the set list: a set entry dragged off stays removed
    return;
  }
  if (std::optional<std::int32_t> id = drag_.drop(dragged_)) insertAt(*row, *id);
  model_->commandDone();
}

// The set list's entry leaves the set as its drag begins; dropped back
// on the list it goes before the entry under the cursor.
bool FlagsPage::setListDrag(const DRAGLISTINFO& info, LRESULT& result) {
  HWND set = control(kSetList);
  switch (info.uNotification) {
    case DL_BEGINDRAG: {
      const int row = LBItemFromPt(set, info.ptCursor, FALSE);
      const std::optional<std::int32_t> id = row >= 0 ? drag_.begin(setIdAt(row)) : std::nullopt;
      result = id ? TRUE : FALSE;
      if (!id) return true;
      dragged_ = *id;
      removeSetEntry(row);
      return true;
    }
    case DL_DRAGGING: {
      const std::optional<int> row = setRowAt(info.ptCursor);
      DrawInsert(window(), set, row ? *row : -1);
      result = row ? DL_MOVECURSOR : DL_STOPCURSOR;
      return true;
    }
    case DL_DROPPED:
      drop(setRowAt(info.ptCursor));
      return true;
    case DL_CANCELDRAG:
      drop(std::nullopt);
      return true;
    default:
      return false;
  }
}

void FlagsPage::beginListDrag(const NMLISTVIEW& item) {
  const std::optional<std::int32_t> id = drag_.begin(itemId(item.hdr.hwndFrom, item.iItem));
  if (!id) return;
  dragged_ = *id;
  capturedDrag_ = true;
  SetCapture(window());
}

bool FlagsPage::message(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
  static const UINT dragListMessage = RegisterWindowMessageW(DRAGLISTMSGSTRING);
  result = 0;
  if (message == dragListMessage) return setListDrag(*reinterpret_cast<const DRAGLISTINFO*>(lParam), result);
  if (!capturedDrag_ || (message != WM_MOUSEMOVE && message != WM_LBUTTONUP && message != WM_CAPTURECHANGED)) return false;
  POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ClientToScreen(window(), &at);
  if (message == WM_MOUSEMOVE) {
    const std::optional<int> row = setRowAt(at);
    DrawInsert(window(), control(kSetList), row ? *row : -1);
    ::SetCursor(LoadCursorW(nullptr, row ? IDC_ARROW : IDC_NO));
    return true;
  }
  capturedDrag_ = false;
  if (message == WM_LBUTTONUP) {
    ReleaseCapture();
    drop(setRowAt(at));
  } else {
    drop(std::nullopt);  // the capture went elsewhere
  }
  return true;
}

void FlagsPage::scrolled(HWND slider) {
  if (GetDlgCtrlID(slider) == kDelaySlider) model_->delayMoved(static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0)));
}

void FlagsPage::deleteAllItems() { SendMessageW(control(kPhotoList), LB_RESETCONTENT, 0, 0); }

void FlagsPage::insertItem(int index, const std::string& text, std::int32_t data) {
  HWND list = control(kPhotoList);
  const LRESULT row = SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(fromUtf8(text).c_str()));
  if (row >= 0) SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(row), data);
}

// Every scan of the photo folder numbers the photos anew: the set keeps
// each photo it holds by its file and loses those that are gone.
void FlagsPage::changePhotos(const std::function<void()>& change) {
  const std::vector<std::string> files = setPhotoFiles();
  change();
  HWND set = control(kSetList);
  for (const PhotoRenumbering& photo : renumberedPhotos(files)) {
    SendMessageW(set, LB_DELETESTRING, static_cast<WPARAM>(photo.row), 0);
    if (!photo.id) {
      removeFromSetAt(photo.row);
      continue;
    }
    replaceInSet(photo.row, *photo.id);
    SendMessageW(set, LB_INSERTSTRING, static_cast<WPARAM>(photo.row), reinterpret_cast<LPARAM>(titleOf(*photo.id).c_str()));
  }
}

PhotoChooser fileDialogChooser(HWND owner) {
  return [owner](const PhotoChooserRequest& request) {
    std::vector<std::string> chosen;
    std::wstring filter = fromCp1252(request.filterName);
    filter += L'\0';
    filter += fromCp1252(request.filterPattern);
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
