#include "platform/text_renderer.h"

#include <windows.h>

#include <algorithm>
#include <string_view>

#include "platform/text_cache.h"
#include "platform/win32/wide_text.h"

namespace wavenel {
namespace {

// Families the program asks for and the kind of face each is: without
// it a family missing from the system falls back to any sans face (Wine
// gives Times New Roman's stand-in only to a roman request).
struct FamilyKind {
  std::string_view family;
  BYTE pitchAndFamily;
};
constexpr FamilyKind kFamilies[] = {
    {"Times New Roman", DEFAULT_PITCH | FF_ROMAN},
    {"Arial", DEFAULT_PITCH | FF_SWISS},
};

BYTE pitchAndFamilyOf(std::string_view family) {
  for (const FamilyKind& f : kFamilies)
    if (f.family == family) return f.pitchAndFamily;
  return DEFAULT_PITCH | FF_DONTCARE;
}

int screenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// A font selected into a memory device context of its own: measuring and
// drawing use it without a window.
struct GdiFont {
  HDC dc = nullptr;
  HFONT font = nullptr;
  HGDIOBJ previous = nullptr;

  GdiFont(const FontSpec& spec) : dc(CreateCompatibleDC(nullptr)) {
    // Points at the screen's dots per inch (96 on a plain desktop, more on
    // a scaled one: the program declares itself DPI aware); a negative
    // height asks for the characters' height, not the cell's.
    const int height = -MulDiv(spec.points, screenDpi(), 72);
    font = CreateFontW(height, 0, 0, 0, spec.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                       OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, pitchAndFamilyOf(spec.family),
                       win32::widen(spec.family).c_str());
    if (dc && font) previous = SelectObject(dc, font);
  }
  ~GdiFont() {
    if (dc && previous) SelectObject(dc, previous);
    if (font) DeleteObject(font);
    if (dc) DeleteDC(dc);
  }
  GdiFont(const GdiFont&) = delete;
  GdiFont& operator=(const GdiFont&) = delete;
  bool valid() const { return dc && font && previous; }

  std::string face() const {
    wchar_t name[LF_FACESIZE] = {};
    const int length = GetTextFaceW(dc, LF_FACESIZE, name);
    return length > 0 ? win32::narrow(std::wstring_view(name, static_cast<std::size_t>(length - 1))) : std::string();
  }

  SIZE extent(const std::wstring& text) const {
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    if (text.empty()) {
      TEXTMETRICW metrics{};
      GetTextMetricsW(dc, &metrics);
      size.cy = metrics.tmHeight;
    }
    return size;
  }
};

// A top-down 32-bit DIB section to draw a line into.
class DrawingBitmap {
 public:
  DrawingBitmap(HDC dc, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap_ = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (bitmap_) previous_ = SelectObject(dc, bitmap_);
    dc_ = dc;
  }
  ~DrawingBitmap() {
    if (previous_) SelectObject(dc_, previous_);
    if (bitmap_) DeleteObject(bitmap_);
  }
  DrawingBitmap(const DrawingBitmap&) = delete;
  DrawingBitmap& operator=(const DrawingBitmap&) = delete;
  bool valid() const { return bitmap_ && previous_ && bits_; }
  const std::uint32_t* pixels() const { return static_cast<const std::uint32_t*>(bits_); }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  void* bits_ = nullptr;
};

}  // namespace

TextRenderer::TextRenderer(const FontSpec& wanted) {
  auto font = std::make_shared<GdiFont>(wanted);
  if (!font->valid()) return;
  file_ = font->face();
  font_ = std::move(font);
}

TextRenderer::~TextRenderer() = default;

const TextMask& TextRenderer::render(const std::string& text) const {
  return keptOrDrawn(kept_, kKept, text, [this](const std::string& line) { return renderNew(line); });
}

TextMask TextRenderer::renderNew(const std::string& text) const {
  TextMask mask;
  if (!font_ || text.empty()) return mask;
  const auto& font = *static_cast<const GdiFont*>(font_.get());
  const std::wstring wide = win32::widen(text);
  const SIZE size = font.extent(wide);
  if (size.cx <= 0 || size.cy <= 0) return mask;
  DrawingBitmap canvas(font.dc, size.cx, size.cy);
  if (!canvas.valid()) return mask;
  // White on black: each pixel's brightness is the glyphs' coverage.
  PatBlt(font.dc, 0, 0, size.cx, size.cy, BLACKNESS);
  SetBkMode(font.dc, TRANSPARENT);
  SetTextColor(font.dc, RGB(255, 255, 255));
  TextOutW(font.dc, 0, 0, wide.c_str(), static_cast<int>(wide.size()));
  GdiFlush();
  mask.width = size.cx;
  mask.height = size.cy;
  const std::size_t count = static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height);
  mask.coverage.resize(count);
  const std::uint32_t* pixels = canvas.pixels();
  // Sub-pixel smoothing gives the channels different values: the brightest is the coverage.
  for (std::size_t i = 0; i < count; ++i)
    mask.coverage[i] = static_cast<std::uint8_t>(
        std::max({pixels[i] & 0xFF, (pixels[i] >> 8) & 0xFF, (pixels[i] >> 16) & 0xFF}));
  return mask;
}

void TextRenderer::measure(const std::string& text, int& width, int& height) const {
  width = height = 0;
  if (!font_) return;
  const SIZE size = static_cast<const GdiFont*>(font_.get())->extent(win32::widen(text));
  width = size.cx;
  height = size.cy;
}

}  // namespace wavenel
