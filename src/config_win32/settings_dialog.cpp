#include "config_win32/settings_dialog.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "config_win32/dialog_page.h"
#include "config_win32/dialog_scale.h"
#include "config_win32/flags_page.h"
#include "config_win32/help_about_pages.h"
#include "config_win32/options_page.h"
#include "config_win32/wide_text.h"
#include "dialog/dialog_session.h"
#include "dialog/frame_geometry.h"
#include "dialog/link_target.h"
#include "library/texts.h"
#include "settings/settings.h"

namespace wavenel {
namespace win32dialog {
namespace {

constexpr UINT_PTR kSecondTimer = 2;  // the frame's one-second timer
constexpr int kPageMargin = 4;        // pixels around the largest page inside the tab

// A template the dialog may use: in the language module's table (so a
// module without it has no such dialog or page) and compiled into the program.
bool hasTemplate(int id) {
  auto bytes = languageModule().find("DIALOG", static_cast<std::uint32_t>(id));
  return bytes && !bytes->empty() && FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), RT_DIALOG);
}

RECT rectIn(HWND window, HWND parent) {
  RECT box;
  GetWindowRect(window, &box);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&box), 2);
  return box;
}

void moveBy(HWND window, HWND parent, int dx, int dy) {
  if (!window) return;
  const RECT box = rectIn(window, parent);
  SetWindowPos(window, nullptr, box.left + dx, box.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Every key and mouse message this thread takes from its queue, for the
// dialog and any window it opened (the file chooser), while the frame is
// open: the wait for input counts from the last one. Painting and the
// controls' notifications are no input.
class InputWatch {
 public:
  explicit InputWatch(DialogFrame& frame) {
    watched() = &frame;
    GetCursorPos(&pointer());
    hook_ = SetWindowsHookExW(WH_GETMESSAGE, seen, nullptr, GetCurrentThreadId());
  }
  ~InputWatch() {
    if (hook_) UnhookWindowsHookEx(hook_);
    watched() = nullptr;
  }
  InputWatch(const InputWatch&) = delete;
  InputWatch& operator=(const InputWatch&) = delete;

 private:
  static DialogFrame*& watched() {
    thread_local DialogFrame* frame = nullptr;
    return frame;
  }
  static POINT& pointer() {
    thread_local POINT at{};
    return at;
  }
  // The system also reports a move when a window appears under a mouse
  // that stands still: only a move to another place is input.
  static bool stillPointer(const MSG& message) {
    const bool moved = message.pt.x != pointer().x || message.pt.y != pointer().y;
    pointer() = message.pt;
    return (message.message == WM_MOUSEMOVE || message.message == WM_NCMOUSEMOVE) && !moved;
  }
  static LRESULT CALLBACK seen(int code, WPARAM wParam, LPARAM lParam) {
    const auto& message = *reinterpret_cast<const MSG*>(lParam);
    const bool input = (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) ||
                       (message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST) ||
                       (message.message >= WM_NCMOUSEMOVE && message.message <= WM_NCXBUTTONDBLCLK);
    if (code == HC_ACTION && input && watched() && !stillPointer(message)) watched()->input();
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  HHOOK hook_ = nullptr;
};

// The rich edit control of the information pane registers its window
// class while its library is loaded.
class RichEditLibrary {
 public:
  RichEditLibrary() : module_(LoadLibraryW(L"riched20.dll")) {}
  ~RichEditLibrary() {
    if (module_) FreeLibrary(module_);
  }
  RichEditLibrary(const RichEditLibrary&) = delete;
  RichEditLibrary& operator=(const RichEditLibrary&) = delete;

 private:
  HMODULE module_;
};

class SettingsFrame {
 public:
  SettingsFrame(DialogOwner* owner, int page, DisplayModeTable* modes, const DialogScale& scale)
      : owner_(owner), requested_(page), modes_(modes), frameState_(owner) {
    look_.emplace(scale);
  }

  INT_PTR handle(UINT message, WPARAM wParam, LPARAM lParam);
  void setUp(HWND frame);

 private:
  struct PageEntry {
    std::unique_ptr<DialogPage> handler;
    HWND window = nullptr;
    int tab = -1;
  };
  void buildPages();
  std::unique_ptr<DialogPage> makePage(int page);
  void fitPages();
  void centreOnScreen();
  void showPage(int page);
  void ok();
  void cancel();
  void openSite();
  void dpiChanged(int dpi);
  static LRESULT CALLBACK tabBackground(HWND tabs, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR frame);

  DialogOwner* owner_;
  int requested_;
  DisplayModeTable* modes_;
  DialogFrame frameState_;
  InputWatch inputWatch_{frameState_};
  std::optional<DialogLook> look_;  // rebuilt in place: the pages keep its address
  HWND frame_ = nullptr;
  HWND tabs_ = nullptr;
  std::map<int, PageEntry> pages_;
  int current_ = 0;
  OptionsPage* options_ = nullptr;
  FlagsPage* flags_ = nullptr;
};

INT_PTR CALLBACK frameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    reinterpret_cast<SettingsFrame*>(lParam)->setUp(window);
    return TRUE;
  }
  auto* frame = reinterpret_cast<SettingsFrame*>(GetWindowLongPtrW(window, DWLP_USER));
  return frame ? frame->handle(message, wParam, lParam) : FALSE;
}

void SettingsFrame::setUp(HWND frame) {
  frame_ = frame;
  translateLabels(frame);
  tabs_ = GetDlgItem(frame, kTabControl);
  SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetTimer(frame, kSecondTimer, 1000, nullptr);
  buildPages();
  look_->setControlFont(frame);
  fitPages();
  SetWindowTextW(frame, fromUtf8(text(kCaptionText, "#0Wavenel#")).c_str());
  centreOnScreen();
  look_->coverFrame(frame);
  // The picture shows through the tab control too.
  if (tabs_) SetWindowSubclass(tabs_, tabBackground, 0, reinterpret_cast<DWORD_PTR>(this));
  SetDlgItemTextW(frame, kLinkButton, fromUtf8(text(kLinkText, "Get updates and help on our web site")).c_str());
  // A button that would lead nowhere is not shown.
  if (!linkAddress()) ShowWindow(GetDlgItem(frame, kLinkButton), SW_HIDE);
  showPage(firstPage(requested_, [this](int p) {
    auto entry = pages_.find(p);
    return entry != pages_.end() && entry->second.window != nullptr;
  }));
  if (flags_) flags_->selectFolder(settings().selectedFolder);
}

void SettingsFrame::buildPages() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  for (const DialogTab& row : kDialogTabs) {
    PageEntry& entry = pages_[row.page];
    std::wstring title = fromUtf8(text(row.textId, row.defaultText));
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title.data();
    entry.tab = static_cast<int>(SendMessageW(tabs_, TCM_INSERTITEMW, static_cast<WPARAM>(pages_.size() - 1),
                                              reinterpret_cast<LPARAM>(&item)));
    if (!hasTemplate(row.templateId)) continue;  // its tab shows nothing
    entry.handler = makePage(row.page);
    entry.handler->look = &*look_;
    // In the frame's scale: every template's font changes by the same measure.
    DialogTemplate layout(instance, row.templateId);
    layout.setPoints(MulDiv(layout.points(), look_->scale().points, look_->scale().designPoints));
    const auto parameter = reinterpret_cast<LPARAM>(entry.handler.get());
    entry.window = layout.valid()
                       ? CreateDialogIndirectParamW(instance, layout.get(), frame_, pageProcedure, parameter)
                       : CreateDialogParamW(instance, MAKEINTRESOURCEW(row.templateId), frame_, pageProcedure, parameter);
    // Each page is found by its template's number among the frame's children.
    if (entry.window) SetWindowLongPtrW(entry.window, GWLP_ID, row.templateId);
  }
  // OK reads the sliders of the pages that were built.
  auto built = [this](int page) { return pages_[page].window ? pages_[page].handler.get() : nullptr; };
  options_ = static_cast<OptionsPage*>(built(kOptionsPage));
  flags_ = static_cast<FlagsPage*>(built(kFlagsPage));
}

std::unique_ptr<DialogPage> SettingsFrame::makePage(int page) {
  switch (page) {
    case kOptionsPage: return std::make_unique<OptionsPage>(owner_, modes_);
    case kFlagsPage: return std::make_unique<FlagsPage>(fileDialogChooser(frame_));
    case kHelpPage: return std::make_unique<HelpPage>();
    default: return std::make_unique<AboutPage>([this] { openSite(); });
  }
}

// The tab control takes the size of the largest page, the frame shrinks
// (or grows) with it, and OK, Cancel and the link keep their places below
// it; each page is centred in the tab's display area.
void SettingsFrame::fitPages() {
  if (!tabs_) return;
  SIZE largest{0, 0};
  for (const auto& [page, entry] : pages_) {
    if (!entry.window) continue;
    RECT box;
    GetWindowRect(entry.window, &box);
    largest.cx = std::max(largest.cx, box.right - box.left);
    largest.cy = std::max(largest.cy, box.bottom - box.top);
  }
  SetWindowLongPtrW(tabs_, GWL_STYLE, GetWindowLongPtrW(tabs_, GWL_STYLE) | WS_CLIPSIBLINGS);
  const RECT tab = rectIn(tabs_, frame_);
  RECT wanted{0, 0, largest.cx + 2 * kPageMargin, largest.cy + 2 * kPageMargin};
  SendMessageW(tabs_, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&wanted));
  const int dx = (tab.right - tab.left) - (wanted.right - wanted.left);
  const int dy = (tab.bottom - tab.top) - (wanted.bottom - wanted.top);
  SetWindowPos(tabs_, nullptr, 0, 0, wanted.right - wanted.left, wanted.bottom - wanted.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  moveBy(GetDlgItem(frame_, kOkButton), frame_, -dx, -dy);
  moveBy(GetDlgItem(frame_, kCancelButton), frame_, -dx, -dy);
  moveBy(GetDlgItem(frame_, kLinkButton), frame_, 0, -dy);
  RECT outer;
  GetWindowRect(frame_, &outer);
  SetWindowPos(frame_, nullptr, 0, 0, outer.right - outer.left - dx, outer.bottom - outer.top - dy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT display;
  GetClientRect(tabs_, &display);
  SendMessageW(tabs_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  MapWindowPoints(tabs_, frame_, reinterpret_cast<POINT*>(&display), 2);
  for (const auto& [page, entry] : pages_) {
    if (!entry.window) continue;
    RECT box;
    GetWindowRect(entry.window, &box);
    const int left = display.left + std::max(0L, (display.right - display.left - (box.right - box.left)) / 2);
    const int top = display.top + std::max(0L, (display.bottom - display.top - (box.bottom - box.top)) / 2);
    SetWindowPos(entry.window, HWND_TOP, left, top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

LRESULT CALLBACK SettingsFrame::tabBackground(HWND tabs, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                             DWORD_PTR frame) {
  const DialogLook& look = *reinterpret_cast<SettingsFrame*>(frame)->look_;
  if (message == WM_ERASEBKGND && look.paintBackground(reinterpret_cast<HDC>(wParam), tabs)) return TRUE;
  if (message == WM_PAINT) {
    // The control paints its display area in a colour of its own: the
    // picture goes over it, inside the area's border.
    const LRESULT painted = DefSubclassProc(tabs, message, wParam, lParam);
    RECT display;
    GetClientRect(tabs, &display);
    SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    HDC dc = GetDC(tabs);
    look.paintBackground(dc, tabs, display);
    ReleaseDC(tabs, dc);
    return painted;
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(tabs, tabBackground, 0);
  return DefSubclassProc(tabs, message, wParam, lParam);
}

// Centred on the screen, kept inside its work area.
void SettingsFrame::centreOnScreen() {
  RECT work, outer;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  GetWindowRect(frame_, &outer);
  const Box screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const Box area{work.left, work.top, work.right - work.left, work.bottom - work.top};
  const auto [left, top] = framePosition(screen, area, {outer.right - outer.left, outer.bottom - outer.top});
  SetWindowPos(frame_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SettingsFrame::showPage(int page) {
  if (auto shown = pages_.find(current_); shown != pages_.end() && shown->second.window)
    ShowWindow(shown->second.window, SW_HIDE);
  current_ = page;
  auto entry = pages_.find(page);
  if (entry == pages_.end()) return;
  SendMessageW(tabs_, TCM_SETCURSEL, static_cast<WPARAM>(std::max(0, entry->second.tab)), 0);
  if (entry->second.window) ShowWindow(entry->second.window, SW_SHOW);
}

void SettingsFrame::ok() {
  frameState_.ok(options_ ? std::optional<int>(options_->ratePosition()) : std::nullopt,
                 flags_ ? std::optional<int>(flags_->delayPosition()) : std::nullopt);
  EndDialog(frame_, 1);
}

void SettingsFrame::cancel() {
  frameState_.cancel();
  EndDialog(frame_, 0);
}

void SettingsFrame::openSite() {
  if (openLinkAddress()) frameState_.siteOpened();
  ok();
}

// Moved to a screen of another DPI: the system scales the templates'
// controls and fonts; the fonts and icons drawn here follow.
void SettingsFrame::dpiChanged(int dpi) {
  DialogScale scale = look_->scale();
  scale.dpi = dpi;
  look_.emplace(scale);
  look_->setControlFont(frame_);
  look_->coverFrame(frame_);
  RedrawWindow(frame_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

INT_PTR SettingsFrame::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (frameState_.closing()) return TRUE;
      if (LOWORD(wParam) == IDOK) ok();
      else if (LOWORD(wParam) == IDCANCEL) cancel();
      else if (LOWORD(wParam) == kLinkButton && HIWORD(wParam) == BN_CLICKED) openSite();
      else return FALSE;
      return TRUE;
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
      if (header.hwndFrom != tabs_ || header.code != TCN_SELCHANGE) return FALSE;
      const int tab = static_cast<int>(SendMessageW(tabs_, TCM_GETCURSEL, 0, 0));
      for (const auto& [page, entry] : pages_)
        if (entry.tab == tab) showPage(page);
      return TRUE;
    }
    case WM_TIMER:
      if (wParam == kSecondTimer && frameState_.tick()) SendMessageW(frame_, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    case WM_SHOWWINDOW:
      if (lParam == SW_PARENTCLOSING) SendMessageW(frame_, WM_COMMAND, IDCANCEL, 0);
      return FALSE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) frameState_.deactivated();
      return FALSE;
    case WM_DRAWITEM:
      look_->drawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_ERASEBKGND:
      if (!look_->paintBackground(reinterpret_cast<HDC>(wParam), frame_)) return FALSE;
      SetWindowLongPtrW(frame_, DWLP_MSGRESULT, TRUE);
      return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return look_->controlColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_SIZE:
      if (frame_) look_->coverFrame(frame_);
      return FALSE;
    case WM_DPICHANGED:
      dpiChanged(HIWORD(wParam));
      return FALSE;
    case WM_DESTROY:
      KillTimer(frame_, kSecondTimer);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace
}  // namespace win32dialog

void registerDialogClass() {
  static const bool registered = [] {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES |
                                                     ICC_LISTVIEW_CLASSES | ICC_WIN95_CLASSES};
    return InitCommonControlsEx(&classes) != FALSE;
  }();
  (void)registered;
}

int runSettingsDialog(DialogOwner* owner, int page, DisplayModeTable* modes, std::uintptr_t ownerWindow) {
  DialogRun run(owner);
  registerDialogClass();
  int result = 0;
  if (win32dialog::hasTemplate(kFrameTemplate)) {  // a language module without the frame shows nothing
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // Sized for the screen's DPI, and smaller where it would not fit.
    win32dialog::DialogTemplate layout(instance, kFrameTemplate);
    const win32dialog::DialogScale scale = win32dialog::fittingScale(layout, win32dialog::screenDpi());
    layout.setPoints(scale.points);
    const win32dialog::RichEditLibrary richEdit;
    win32dialog::SettingsFrame frame(owner, page, modes, scale);
    const auto parent = reinterpret_cast<HWND>(owner ? owner->nativeWindow() : ownerWindow);
    const auto parameter = reinterpret_cast<LPARAM>(&frame);
    const INT_PTR ended =
        layout.valid()
            ? DialogBoxIndirectParamW(instance, layout.get(), parent, win32dialog::frameProcedure, parameter)
            : DialogBoxParamW(instance, MAKEINTRESOURCEW(kFrameTemplate), parent, win32dialog::frameProcedure, parameter);
    result = ended == 1 ? 1 : 0;
  }
  run.close(result);
  return result;
}

bool openLinkAddress() {
  const std::optional<std::string> address = linkAddress();
  if (!address || !mayOpenLink(*address)) return false;
  const auto opened = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", win32dialog::fromUtf8(*address).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return opened > 32;
}

}  // namespace wavenel
