#pragma once
// What the frame and its pages share: the look (fonts and icons of the
// owner-drawn buttons), and each page as a handler of its own dialog's
// messages, reached through the one page dialog procedure.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "config_win32/dialog_scale.h"
#include "platform/bitmap.h"

namespace wavenel::win32dialog {

// Arial fonts, the icons 100, 102 and 103 and the background picture
// (bitmap 252), made when the dialog opens (and again when it moves to a
// screen of another DPI) and released when it closes; their sizes follow
// the dialog's scale.
class DialogLook {
 public:
  explicit DialogLook(const DialogScale& scale);
  ~DialogLook();
  DialogLook(const DialogLook&) = delete;
  DialogLook& operator=(const DialogLook&) = delete;

  // Link buttons (604), the arrow buttons (1112, 1113), the program icon
  // (1115) and the version (1082): the background, edge, text or icon,
  // focus rectangle.
  void drawButton(const DRAWITEMSTRUCT& item) const;
  const DialogScale& scale() const { return scale_; }

  // The control font on every window inside the frame.
  void setControlFont(HWND frame) const;
  // The picture anchored at the frame window's top-left corner, doubled
  // until it covers the frame: made again when the frame changes size.
  void coverFrame(HWND frame);
  // Paints the part of the picture that lies under window's client area;
  // false without a picture.
  bool paintBackground(HDC dc, HWND window) const;
  bool paintBackground(HDC dc, HWND window, const RECT& area) const;
  // Colours of a label, button or slider drawn over the picture: a
  // transparent text background, and the picture as the brush.
  INT_PTR controlColours(HDC dc, HWND control) const;

 private:
  // An icon's pixels, blue, green, red and alpha, top row first.
  struct IconImage {
    int side = 0;
    std::vector<std::uint32_t> pixels;
  };
  static IconImage loadIcon(int id, int side);
  void drawIconCentred(HDC dc, const RECT& box, const IconImage& picture) const;
  HBRUSH alignedBrush(HDC dc, HWND window) const;

  DialogScale scale_;
  int iconSize_;
  HFONT linkFont_;     // Arial, 14 pixels at 96 DPI, bold
  HFONT controlFont_;  // Arial, 12 pixels at 96 DPI, bold
  IconImage programIcon_, insertIcon_, removeIcon_;
  std::optional<Bitmap> picture_;
  HWND frame_ = nullptr;
  HBITMAP cover_ = nullptr;
  HBRUSH coverBrush_ = nullptr;
};

class DialogPage {
 public:
  virtual ~DialogPage() = default;
  // WM_INITDIALOG of the page's window.
  virtual void setUp(HWND page) = 0;
  // WM_COMMAND from a control of the page; true when handled.
  virtual bool command(int /*id*/, int /*code*/) { return false; }
  // WM_NOTIFY from a control of the page; true when handled (result set).
  virtual bool notify(const NMHDR& /*header*/, LRESULT& /*result*/) { return false; }
  // WM_HSCROLL from a slider of the page.
  virtual void scrolled(HWND /*slider*/) {}
  // Any other message of the page's window; true when handled (result set).
  virtual bool message(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT& /*result*/) { return false; }

  HWND window() const { return window_; }
  const DialogLook* look = nullptr;

 private:
  friend INT_PTR CALLBACK pageProcedure(HWND, UINT, WPARAM, LPARAM);
  HWND window_ = nullptr;
};

// The dialog procedure of every page; the creation parameter is its DialogPage.
INT_PTR CALLBACK pageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The templates are compiled in English: each control's text takes its
// translation from the language module's catalogue, as the Qt dialog's
// forms come translated.
void translateLabels(HWND window);

}  // namespace wavenel::win32dialog
