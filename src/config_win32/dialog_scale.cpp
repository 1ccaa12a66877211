#include "config_win32/dialog_scale.h"

#include <cstring>

namespace wavenel::win32dialog {
namespace {

constexpr int kSmallestPoints = 4;  // below this the texts cannot be read

// The word after a menu, class or title field: none, an ordinal or a string.
std::size_t skipField(const std::vector<WORD>& words, std::size_t at) {
  if (at >= words.size()) return words.size();
  if (words[at] == 0) return at + 1;
  if (words[at] == 0xFFFF) return at + 2;
  while (at < words.size() && words[at] != 0) ++at;
  return at + 1;
}

// The dialog manager's base units of a font: the average width of the
// letters and the character height.
SIZE baseUnits(const std::wstring& face, int points, int dpi) {
  HDC dc = GetDC(nullptr);
  HFONT font = CreateFontW(-MulDiv(points, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face.c_str());
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE letters{0, 0};
  GetTextExtentPoint32W(dc, kLetters, 52, &letters);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  return {(letters.cx / 26 + 1) / 2, metrics.tmHeight};
}

}  // namespace

DialogTemplate::DialogTemplate(HINSTANCE module, int id) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  const DWORD size = found ? SizeofResource(module, found) : 0;
  if (!bytes || size < 18) return;
  words_.resize((size + 1) / 2 + 1);
  std::memcpy(words_.data(), bytes, size);
  // An extended template starts with version 1 and 0xFFFF; its sizes lie
  // 13 words in, a plain one's 9.
  const bool extended = words_[0] == 1 && words_[1] == 0xFFFF;
  auto dword = [this](std::size_t at) { return static_cast<DWORD>(words_[at] | (words_[at + 1] << 16)); };
  style_ = extended ? dword(6) : dword(0);
  exStyle_ = extended ? dword(4) : dword(2);
  const std::size_t sizes = extended ? 11 : 7;
  units_ = {static_cast<short>(words_[sizes]), static_cast<short>(words_[sizes + 1])};
  if (!(style_ & DS_SETFONT)) return;
  std::size_t at = skipField(words_, skipField(words_, skipField(words_, sizes + 2)));
  const std::size_t faceAt = at + (extended ? 3 : 1);
  if (faceAt >= words_.size()) return;
  pointsAt_ = at;
  for (std::size_t i = faceAt; i < words_.size() && words_[i]; ++i) face_ += static_cast<wchar_t>(words_[i]);
}

void DialogTemplate::setPoints(int points) {
  if (valid()) words_[pointsAt_] = static_cast<WORD>(points);
}

int screenDpi(HWND window) {
  // Per monitor where the system can tell (Windows 10), else the system's.
  using DpiForWindow = UINT(WINAPI*)(HWND);
  static const auto forWindow = reinterpret_cast<DpiForWindow>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (window && forWindow) {
    if (const UINT dpi = forWindow(window)) return static_cast<int>(dpi);
  }
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

DialogScale fittingScale(const DialogTemplate& frame, int dpi) {
  DialogScale scale{dpi, frame.points(), frame.points()};
  if (!frame.valid()) return scale;
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  for (; scale.points > kSmallestPoints; --scale.points) {
    const SIZE unit = baseUnits(frame.face(), scale.points, dpi);
    RECT outer{0, 0, MulDiv(frame.units().cx, unit.cx, 4), MulDiv(frame.units().cy, unit.cy, 8)};
    AdjustWindowRectEx(&outer, frame.style(), FALSE, frame.exStyle());
    if (outer.right - outer.left <= work.right - work.left && outer.bottom - outer.top <= work.bottom - work.top) break;
  }
  return scale;
}

}  // namespace wavenel::win32dialog
