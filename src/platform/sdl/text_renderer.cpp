#include "platform/text_renderer.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "platform/codepage.h"

namespace wavenel {
namespace {

bool ttfReady() {
  static const bool ready = TTF_WasInit() || TTF_Init() == 0;
  return ready;
}

}  // namespace

std::string findFontFile(const std::string& family, bool bold) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string file;
  FcChar8* path = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
    file = reinterpret_cast<const char*>(path);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

TextRenderer::TextRenderer(const FontSpec& wanted) : file_(findFontFile(wanted.family, wanted.bold)) {
  if (file_.empty() || !ttfReady()) return;
  // Points at 96 dots per inch, as the desktop measures them.
  TTF_Font* font = TTF_OpenFontDPI(file_.c_str(), wanted.points, 96, 96);
  if (!font) return;
  // A family without a bold face is emboldened.
  if (wanted.bold && file_.find("Bold") == std::string::npos) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  font_ = std::shared_ptr<void>(font, [](void* f) { TTF_CloseFont(static_cast<TTF_Font*>(f)); });
}

TextRenderer::~TextRenderer() = default;

const TextMask& TextRenderer::render(const std::string& text) const {
  for (std::size_t i = 0; i < kept_.size(); ++i) {
    if (kept_[i].first != text) continue;
    std::rotate(kept_.begin() + static_cast<std::ptrdiff_t>(i), kept_.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                kept_.end());
    return kept_.back().second;
  }
  if (kept_.size() == kKept) kept_.erase(kept_.begin());
  kept_.emplace_back(text, renderNew(text));
  return kept_.back().second;
}

TextMask TextRenderer::renderNew(const std::string& text) const {
  TextMask mask;
  if (!font_ || text.empty()) return mask;
  const std::string utf8 = cp1252ToUtf8(text);
  SDL_Surface* s = TTF_RenderUTF8_Blended(static_cast<TTF_Font*>(font_.get()), utf8.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) return mask;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  if (!argb) return mask;
  mask.width = argb->w;
  mask.height = argb->h;
  mask.coverage.resize(static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height));
  SDL_LockSurface(argb);
  for (int y = 0; y < mask.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                             static_cast<std::ptrdiff_t>(y) * argb->pitch);
    for (int x = 0; x < mask.width; ++x)
      mask.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(mask.width) + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(row[x] >> 24);
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return mask;
}

void TextRenderer::measure(const std::string& text, int& width, int& height) const {
  width = height = 0;
  if (!font_) return;
  const std::string utf8 = cp1252ToUtf8(text);
  TTF_SizeUTF8(static_cast<TTF_Font*>(font_.get()), utf8.c_str(), &width, &height);
  if (text.empty()) height = TTF_FontHeight(static_cast<TTF_Font*>(font_.get()));
}

void blendMask(const TextMask& mask, int x0, int y0, std::uint32_t colour, std::uint32_t* pixels, int width,
               int height, int pitchWords) {
  const std::uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  for (int y = std::max(0, -y0); y < mask.height && y0 + y < height; ++y) {
    std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y0 + y) * pitchWords;
    for (int x = std::max(0, -x0); x < mask.width && x0 + x < width; ++x) {
      const std::uint32_t a =
          mask.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(mask.width) + static_cast<std::size_t>(x)];
      if (!a) continue;
      std::uint32_t& p = row[x0 + x];
      auto mix = [a](std::uint32_t dst, std::uint32_t src) { return (src * a + dst * (255 - a) + 127) / 255; };
      p = (p & 0xFF000000u) | mix((p >> 16) & 0xFF, r) << 16 | mix((p >> 8) & 0xFF, g) << 8 | mix(p & 0xFF, b);
    }
  }
}

}  // namespace wavenel
