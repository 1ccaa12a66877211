#include "dialog/record_icons.h"

#include <optional>
#include <string>

#include "library/texts.h"
#include "platform/bitmap.h"
#include "image/image_decoders.h"
#include "image/image_source.h"

namespace wavenel {
namespace {

const char* iconName(const CatalogRecord& record, IconSize size) {
  switch (size) {
    case IconSize::Large: return record.largeIcon;
    case IconSize::Medium: return record.mediumIcon;
    case IconSize::Small: return record.smallIcon;
  }
  return "";
}

// An icon's picture is decoded at no more than sixteen times its square's
// pixels: a picture of any aspect up to 16:1 still covers the square, and
// a large photo costs a few hundred kilobytes rather than its own size.
ImageBound iconBound(int side) { return {kMaxImageSide, kMaxImageSide, std::int64_t{16} * side * side}; }

// Icon pictures with transparent margins show the lists' white there
// rather than the black that a screen bitmap would make of them.
std::optional<Bitmap> decodePngOnWhite(const std::string& name, const ImageBound& bound) {
  PixelBuffer pixels;
  std::int32_t width = 0, height = 0;
  const std::optional<ImageSource> source = findPixelSource(programModule(), name);
  if (!source || !decodePixelSource(*source, name, pixels, width, height, bound) || width <= 0 || height <= 0)
    return std::nullopt;
  Bitmap bitmap(width, height);
  auto over = [](unsigned colour, unsigned alpha) {
    return static_cast<std::uint8_t>((colour * alpha + 255 * (255 - alpha) + 127) / 255);
  };
  for (int y = 0; y < height; ++y) {
    const unsigned char* s = pixels.data() + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) * 4;
    for (int x = 0; x < width; ++x, s += 4) bitmap.setPixel(x, y, argb(255, over(s[2], s[3]), over(s[1], s[3]), over(s[0], s[3])));
  }
  return bitmap;
}

std::optional<Bitmap> decodeIcon(const std::string& name, int side) {
  std::optional<Bitmap> bitmap;
  if (name.empty()) return bitmap;
  if (hasExtension(name, {".PNG", ".PING"})) return decodePngOnWhite(name, iconBound(side));
  loadJpegBitmap(programModule(), name, bitmap, iconBound(side));
  return bitmap;
}

}  // namespace

int iconPixels(IconSize size) {
  switch (size) {
    case IconSize::Large: return 64;
    case IconSize::Medium: return 32;
    case IconSize::Small: return 16;
  }
  return 16;
}

Bitmap stretchToSquare(const Bitmap& source, int size) {
  Bitmap out(size, size);
  if (source.empty()) return out;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      out.setPixel(x, y, source.pixel(x * source.width() / size, y * source.height() / size));
  return out;
}

const Bitmap* recordIcon(CatalogRecord& record, IconSize size) {
  auto& slot = record.icons[static_cast<std::size_t>(size)];
  if (!slot) {
    std::optional<Bitmap> decoded = decodeIcon(iconName(record, size) ? iconName(record, size) : "", iconPixels(size));
    slot = std::make_shared<const Bitmap>(decoded ? stretchToSquare(*decoded, iconPixels(size)) : Bitmap());
  }
  return slot->empty() ? nullptr : slot.get();
}

}  // namespace wavenel
