#include "shell/frame_texts.h"

namespace wavenel {

const TextRenderer& FrameTexts::font(bool nameFont) {
  // The name font: bold 13-point "Times New Roman"; the ordinary text uses
  // the desktop's plain sans face.
  if (nameFont) {
    if (!nameFont_) nameFont_ = std::make_unique<TextRenderer>(FontSpec{"Times New Roman", 13, true});
    return *nameFont_;
  }
  if (!plainFont_) plainFont_ = std::make_unique<TextRenderer>(FontSpec{"Arial", 9, false});
  return *plainFont_;
}

void FrameTexts::draw(std::int32_t x, std::int32_t y, const std::string& text, std::uint32_t colour, bool nameFont) {
  TextMask mask = font(nameFont).render(text);
  if (mask.width > 0) texts_.push_back({x, y, std::move(mask), colour});
}

void FrameTexts::measure(const std::string& text, bool nameFont, std::int32_t& width, std::int32_t& height) {
  int w = 0, h = 0;
  font(nameFont).measure(text, w, h);
  width = w;
  height = h;
}

// The lines are blended in on the device; a target the device cannot draw
// on takes them through one lock.
void FrameTexts::flush(RenderSurface& target) {
  if (texts_.empty()) return;
  std::vector<CoverageSprite> sprites;
  sprites.reserve(texts_.size());
  for (const QueuedText& t : texts_)
    sprites.push_back({t.x, t.y, t.mask.width, t.mask.height, t.mask.coverage.data(), t.colour});
  SurfaceDesc desc;
  if (target && failed(target.blendCoverage(sprites)) && succeeded(target.lock(desc, DDLOCK_WAIT))) {
    for (const QueuedText& t : texts_)
      blendMask(t.mask, t.x, t.y, t.colour, static_cast<std::uint32_t*>(desc.surface), static_cast<int>(desc.width),
                static_cast<int>(desc.height), desc.pitch / 4);
    target.unlock();
  }
  texts_.clear();
}

}  // namespace wavenel
