#pragma once
// How large the dialog is drawn: its templates' font follows the screen's
// DPI, and where the frame would then run off the work area (a small
// screen at a high DPI) the font is made smaller until it fits. The
// templates are copied with the chosen point size, and the fonts and
// icons the dialog draws itself scale by the same measure.

#include <windows.h>

#include <string>
#include <vector>

namespace wavenel::win32dialog {

// A dialog template resource of the program, copied so its font's point
// size can change (dialog units follow the font).
class DialogTemplate {
 public:
  DialogTemplate(HINSTANCE module, int id);
  bool valid() const { return pointsAt_ != 0; }
  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }
  int points() const { return valid() ? words_[pointsAt_] : 0; }
  void setPoints(int points);
  // The template's size in dialog units, its styles and font face.
  SIZE units() const { return units_; }
  DWORD style() const { return style_; }
  DWORD exStyle() const { return exStyle_; }
  const std::wstring& face() const { return face_; }

 private:
  std::vector<WORD> words_;
  std::size_t pointsAt_ = 0;
  SIZE units_{0, 0};
  DWORD style_ = 0, exStyle_ = 0;
  std::wstring face_;
};

// The DPI and the dialog font's point size against the templates' own: a
// length drawn at 96 DPI in the templates' size becomes scaled(length).
struct DialogScale {
  int dpi = 96;
  int points = 8;
  int designPoints = 8;
  int scaled(int pixels) const { return MulDiv(pixels, dpi * points, 96 * designPoints); }
};

// The DPI of the screen (of window's monitor when given and the system
// tells it).
int screenDpi(HWND window = nullptr);

// The largest point size, at most the frame template's own, at which the
// frame's window fits the primary screen's work area at dpi.
DialogScale fittingScale(const DialogTemplate& frame, int dpi);

}  // namespace wavenel::win32dialog
