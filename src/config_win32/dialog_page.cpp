#include "config_win32/dialog_page.h"

#include <algorithm>
#include <initializer_list>

#include "config_win32/wide_text.h"
#include "config_win32/win32_page_controls.h"
#include "dialog/dialog_ids.h"
#include "dialog/frame_geometry.h"
#include "image/image_decoders.h"
#include "library/texts.h"

namespace wavenel::win32dialog {
namespace {

HFONT arial(int pixels, int weight) {
  return CreateFontW(-pixels, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH | FF_SWISS, L"Arial");
}


// Bitmap 252 of the language module or the program.
std::optional<Bitmap> backgroundPicture() {
  for (const ResourceModule* module : {&languageModule(), &programModule()}) {
    auto bytes = module->find("BITMAP", static_cast<std::uint32_t>(kBackgroundBitmap));
    if (!bytes || bytes->empty()) continue;
    PixelImage image;
    std::optional<Bitmap> bitmap;
    if (decodePngBytes(*bytes, image) == kImageOk && toScreenBitmap(image, bitmap) && bitmap && !bitmap->empty())
      return bitmap;
  }
  return std::nullopt;
}

BOOL CALLBACK setFont(HWND window, LPARAM font) {
  SendMessageW(window, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
  return TRUE;
}

}  // namespace

DialogLook::DialogLook(const DialogScale& scale)
    : scale_(scale),
      iconSize_(scale.scaled(32)),
      linkFont_(arial(scale.scaled(14), FW_BOLD)),
      controlFont_(arial(scale.scaled(12), FW_BOLD)),
      programIcon_(loadIcon(kProgramIcon, iconSize_)),
      insertIcon_(loadIcon(kInsertIcon, iconSize_)),
      removeIcon_(loadIcon(kRemoveIcon, iconSize_)),
      picture_(backgroundPicture()) {}

// The icon resource's picture with its transparency, scaled to side.
DialogLook::IconImage DialogLook::loadIcon(int id, int side) {
  IconImage icon;
  auto bytes = programModule().find("ICON", static_cast<std::uint32_t>(id));
  if (!bytes || bytes->empty() || side <= 0) return icon;
  ImageSource source;
  source.resource = *bytes;
  PixelBuffer pixels;
  std::int32_t width = 0, height = 0;
  if (!decodePixelSource(source, "icon.png", pixels, width, height) || width <= 0 || height <= 0) return icon;
  icon.side = side;
  icon.pixels.resize(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const std::size_t from = (static_cast<std::size_t>(height - 1 - y * height / side) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x * width / side)) * 4;  // rows bottom-up
      icon.pixels[static_cast<std::size_t>(y * side + x)] = static_cast<std::uint32_t>(
          pixels[from] | pixels[from + 1] << 8 | pixels[from + 2] << 16 | pixels[from + 3] << 24);
    }
  return icon;
}

// Blended over what the button shows already, in a 32-bit copy of it:
// the icon's transparency holds at any colour depth of the screen, where
// the system's own icon drawing may lose it.
void DialogLook::drawIconCentred(HDC dc, const RECT& box, const IconImage& picture) const {
  if (picture.side <= 0) return;
  const int side = picture.side;
  const int left = (box.left + box.right - side) / 2, top = (box.top + box.bottom - side) / 2;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), side, -side, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP copy = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = copy ? CreateCompatibleDC(dc) : nullptr;
  if (!memory) {
    if (copy) DeleteObject(copy);
    return;
  }
  HGDIOBJ old = SelectObject(memory, copy);
  BitBlt(memory, 0, 0, side, side, dc, left, top, SRCCOPY);
  GdiFlush();
  auto* under = static_cast<std::uint32_t*>(bits);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    const std::uint32_t over = picture.pixels[i], alpha = over >> 24;
    std::uint32_t mixed = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const std::uint32_t a = over >> shift & 0xFF, b = under[i] >> shift & 0xFF;
      mixed |= ((a * alpha + b * (255 - alpha) + 127) / 255) << shift;
    }
    under[i] = mixed;
  }
  BitBlt(dc, left, top, side, side, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(copy);
}

DialogLook::~DialogLook() {
  for (HFONT font : {linkFont_, controlFont_})
    if (font) DeleteObject(font);
  if (coverBrush_) DeleteObject(coverBrush_);
  if (cover_) DeleteObject(cover_);
}

void DialogLook::setControlFont(HWND frame) const {
  EnumChildWindows(frame, setFont, reinterpret_cast<LPARAM>(controlFont_));
}

void DialogLook::coverFrame(HWND frame) {
  frame_ = frame;
  if (coverBrush_) DeleteObject(coverBrush_);
  if (cover_) DeleteObject(cover_);
  coverBrush_ = nullptr;
  cover_ = nullptr;
  if (!picture_) return;
  RECT outer;
  GetWindowRect(frame, &outer);
  const Extent window{outer.right - outer.left, outer.bottom - outer.top};
  const int scale = backgroundScale(Extent{picture_->width(), picture_->height()}, window);
  // Only the part under the frame, each picture pixel scale x scale large.
  Bitmap cover(std::min(window.width, picture_->width() * scale), std::min(window.height, picture_->height() * scale));
  for (int y = 0; y < cover.height(); ++y)
    for (int x = 0; x < cover.width(); ++x) cover.setPixel(x, y, picture_->pixel(x / scale, y / scale));
  cover_ = dibOf(cover);
  if (cover_) coverBrush_ = CreatePatternBrush(cover_);
}

// The brush's origin is the frame window's corner, wherever window lies in it.
HBRUSH DialogLook::alignedBrush(HDC dc, HWND window) const {
  if (!coverBrush_ || !frame_) return nullptr;
  RECT outer;
  GetWindowRect(frame_, &outer);
  POINT client{0, 0};
  ClientToScreen(window, &client);
  SetBrushOrgEx(dc, outer.left - client.x, outer.top - client.y, nullptr);
  return coverBrush_;
}

bool DialogLook::paintBackground(HDC dc, HWND window) const {
  RECT client;
  GetClientRect(window, &client);
  return paintBackground(dc, window, client);
}

bool DialogLook::paintBackground(HDC dc, HWND window, const RECT& area) const {
  HBRUSH brush = alignedBrush(dc, window);
  if (!brush) return false;
  FillRect(dc, &area, brush);
  return true;
}

INT_PTR DialogLook::controlColours(HDC dc, HWND control) const {
  HBRUSH brush = alignedBrush(dc, control);
  if (!brush) return 0;
  SetBkMode(dc, TRANSPARENT);
  SetBkColor(dc, RGB(200, 200, 200));
  return reinterpret_cast<INT_PTR>(brush);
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
  // The picture under the button, never a face of its own around the icons.
  if (HBRUSH back = alignedBrush(dc, item.hwndItem)) FillRect(dc, &box, back);
  else FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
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
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // The read-only panes keep a white page to read from.
      const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
      if (id == kInformationPane || id == kCreditsText) {
        SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
        return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
      }
      return page->look ? page->look->controlColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)) : FALSE;
    }
    case WM_ERASEBKGND:
      if (!page->look || !page->look->paintBackground(reinterpret_cast<HDC>(wParam), window)) return FALSE;
      SetWindowLongPtrW(window, DWLP_MSGRESULT, TRUE);
      return TRUE;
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
