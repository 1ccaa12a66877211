#include "platform/text_renderer.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include "platform/codepage.h"
#include "platform/text_cache.h"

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
  return keptOrDrawn(kept_, kKept, text, [this](const std::string& line) { return renderNew(line); });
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

}  // namespace wavenel
