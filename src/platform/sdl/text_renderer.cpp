#include "platform/text_renderer.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <vector>

#include "platform/text_cache.h"

namespace wavenel {
namespace {

bool ttfReady() {
  static const bool ready = TTF_WasInit() || TTF_Init() == 0;
  return ready;
}

struct FontMatch {
  std::string file, family;
  bool ofFamily = false;  // the family asked for, or a face its configuration binds to it
};

std::string stringOf(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  return FcPatternGetString(pattern, object, 0, &value) == FcResultMatch && value
             ? reinterpret_cast<const char*>(value)
             : std::string();
}

// The asked family's own name and the faces fontconfig binds to it
// strongly (a metric-compatible stand-in such as Liberation Serif for
// Times New Roman) are the family; generic fallbacks, bound weakly, are not.
bool bindsFamily(FcPattern* asked, const std::string& family) {
  FcValue value;
  FcValueBinding binding = FcValueBindingWeak;
  for (int i = 0; FcPatternGetWithBinding(asked, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
    if (value.type == FcTypeString && binding != FcValueBindingWeak &&
        FcStrCmpIgnoreCase(value.u.s, reinterpret_cast<const FcChar8*>(family.c_str())) == 0)
      return true;
  }
  return false;
}

// fontconfig's best scalable face for the family, bold or regular.
FontMatch matchFont(const std::string& family, bool bold) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FontMatch found;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    found.file = stringOf(match, FC_FILE);
    found.family = stringOf(match, FC_FAMILY);
    found.ofFamily = !found.family.empty() && bindsFamily(pattern, found.family);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

// Every scalable font fontconfig knows, for when the best match will not open.
std::vector<FontMatch> anyFonts() {
  std::vector<FontMatch> fonts;
  FcPattern* pattern = FcPatternBuild(nullptr, FC_SCALABLE, FcTypeBool, FcTrue, nullptr);
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FAMILY, nullptr);
  if (FcFontSet* set = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr) {
    for (int i = 0; i < set->nfont; ++i) fonts.push_back({stringOf(set->fonts[i], FC_FILE), stringOf(set->fonts[i], FC_FAMILY)});
    FcFontSetDestroy(set);
  }
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  return fonts;
}

std::vector<std::uint32_t> codePoints(const std::string& utf8) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    std::uint32_t code = extra == 3 ? c & 0x07u : extra == 2 ? c & 0x0Fu : extra == 1 ? c & 0x1Fu : c;
    for (int k = 0; k < extra && ++i < utf8.size(); ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3Fu);
    ++i;
    out.push_back(code);
  }
  return out;
}

// The face fontconfig offers for characters the family lacks, when one
// has them all; empty otherwise.
std::string fallbackFile(const std::string& family, const std::vector<std::uint32_t>& missing) {
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  for (std::uint32_t c : missing) FcCharSetAddChar(wanted, c);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  std::string file;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcCharSet* has = nullptr;
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetIsSubset(wanted, has))
      file = stringOf(match, FC_FILE);
    FcPatternDestroy(match);
  }
  FcCharSetDestroy(wanted);
  FcPatternDestroy(pattern);
  return file;
}

TTF_Font* openFont(const std::string& file, int points) {
  // Points at 96 dots per inch, as the desktop measures them.
  return file.empty() ? nullptr : TTF_OpenFontDPI(file.c_str(), points, 96, 96);
}

}  // namespace

// A missing family is said once, when the font is made (the frame's fonts
// are made once per run): otherwise the name and the statistics line
// would just not be there.
TextRenderer::TextRenderer(const FontSpec& wanted) {
  if (!ttfReady()) {
    std::fprintf(stderr, "wavenel: the font renderer did not start (%s): no text is drawn over the picture\n",
                 TTF_GetError());
    return;
  }
  const FontMatch match = matchFont(wanted.family, wanted.bold);
  FontMatch used = match;
  TTF_Font* font = openFont(match.file, wanted.points);
  for (const FontMatch& other : font ? std::vector<FontMatch>{} : anyFonts()) {
    if ((font = openFont(other.file, wanted.points))) {
      used = other;
      break;
    }
  }
  if (!font) {
    std::fprintf(stderr, "wavenel: no font \"%s\" and no other font found: the text over the picture is not drawn\n",
                 wanted.family.c_str());
    return;
  }
  if (!match.ofFamily || used.file != match.file)
    std::fprintf(stderr, "wavenel: no font \"%s\" found; using \"%s\" (%s)\n", wanted.family.c_str(),
                 used.family.c_str(), used.file.c_str());
  file_ = used.file;
  family_ = wanted.family;
  points_ = wanted.points;
  // A family without a bold face is emboldened.
  if (wanted.bold && file_.find("Bold") == std::string::npos) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  font_ = std::shared_ptr<void>(font, [](void* f) { TTF_CloseFont(static_cast<TTF_Font*>(f)); });
}

TextRenderer::~TextRenderer() = default;

const TextMask& TextRenderer::render(const std::string& text) const {
  return keptOrDrawn(kept_, kKept, text, [this](const std::string& line) { return renderNew(line); });
}

// The whole line goes to the fallback face, so that its glyphs share one
// baseline and one size.
void* TextRenderer::fontFor(const std::string& text) const {
  auto* font = static_cast<TTF_Font*>(font_.get());
  std::vector<std::uint32_t> missing;
  for (std::uint32_t c : codePoints(text))
    if (c >= 0x20 && !TTF_GlyphIsProvided32(font, c)) missing.push_back(c);
  if (missing.empty()) return font;
  const std::string file = fallbackFile(family_, missing);
  if (file.empty()) return font;  // nothing has them: the font's own boxes
  for (const auto& [kept, face] : fallbacks_)
    if (kept == file) return face.get();
  TTF_Font* face = openFont(file, points_);
  if (!face) return font;
  if (TTF_GetFontStyle(font) & TTF_STYLE_BOLD) TTF_SetFontStyle(face, TTF_STYLE_BOLD);
  fallbacks_.emplace_back(file, std::shared_ptr<void>(face, [](void* f) { TTF_CloseFont(static_cast<TTF_Font*>(f)); }));
  return face;
}

TextMask TextRenderer::renderNew(const std::string& text) const {
  TextMask mask;
  if (!font_ || text.empty()) return mask;
  SDL_Surface* s = TTF_RenderUTF8_Blended(static_cast<TTF_Font*>(fontFor(text)), text.c_str(), SDL_Color{255, 255, 255, 255});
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
  TTF_SizeUTF8(static_cast<TTF_Font*>(fontFor(text)), text.c_str(), &width, &height);
  if (text.empty()) height = TTF_FontHeight(static_cast<TTF_Font*>(font_.get()));
}

}  // namespace wavenel
