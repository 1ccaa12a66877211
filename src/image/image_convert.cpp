// The loaders: a decoded picture turned into 32-bit pixels (blue, green,
// red, alpha) or into an opaque screen bitmap.

#include <bit>
#include <cstring>
#include <new>

#include "image/image_backend.h"
#include "image/image_decoders.h"
#include "image/image_format.h"
#include "image/image_png.h"
#include "image/image_source.h"

static_assert(std::endian::native == std::endian::little, "pixel words are assembled little-endian");

namespace wavenel {
namespace {

using Row = const unsigned char*;

// Writes go through unsigned char pointers, which may alias anything, so
// the loops read the width and palette into locals first.

void put(unsigned char* d, const PaletteEntry& e) {
  d[0] = e.blue;
  d[1] = e.green;
  d[2] = e.red;
  d[3] = 255;
}

// Packed indices of 1, 2 or 4 bits, most significant field first.
template <int Bits>
void convertPacked(const PixelImage& image, Row s, unsigned char* d) {
  constexpr int perByte = 8 / Bits;
  constexpr unsigned mask = (1u << Bits) - 1;
  const PaletteTable palette = image.palette;
  const std::int32_t width = image.width;
  for (std::int32_t x = 0; x < width; ++x, d += 4) {
    const int shift = 8 - Bits * (x % perByte + 1);
    put(d, palette[(s[x / perByte] >> shift) & mask]);
  }
}

void convert8(const PixelImage& image, Row s, unsigned char* d) {
  const PaletteTable palette = image.palette;
  const std::int32_t width = image.width;
  for (std::int32_t x = 0; x < width; ++x, d += 4) put(d, palette[s[x]]);
}

// Words of 5-bit fields, first byte low.
void convert16(const PixelImage& image, Row s, unsigned char* d) {
  const bool hasAlpha = image.bitsPerPixel == 16;
  const std::int32_t width = image.width;
  for (std::int32_t x = 0; x < width; ++x, s += 2, d += 4) {
    const unsigned w = s[0] + 256u * s[1];
    d[0] = static_cast<unsigned char>((w >> 7) & 0xF8);
    d[1] = static_cast<unsigned char>((w >> 2) & 0xF8);
    d[2] = static_cast<unsigned char>((w * 8) & 0xF8);
    d[3] = (!hasAlpha || (w & 0x8000)) ? 255 : 0;
  }
}

// Each pixel but the last is read as a 4-byte word (its three bytes and
// the next pixel's first) with the fourth byte then set to 255; the last
// is copied byte by byte so that no read passes the row's pixels.
void convert24(const PixelImage& image, Row s, unsigned char* d) {
  const std::int32_t width = image.width;
  for (std::int32_t x = 0; x + 1 < width; ++x, s += 3, d += 4) {
    std::uint32_t word;
    std::memcpy(&word, s, 4);
    word |= 0xFF000000u;  // byte 3 on a little-endian machine
    std::memcpy(d, &word, 4);
  }
  d[0] = s[0];
  d[1] = s[1];
  d[2] = s[2];
  d[3] = 255;
}

void convert32(const PixelImage& image, Row s, unsigned char* d) {
  std::memcpy(d, s, static_cast<std::size_t>(image.width) * 4);
}

using RowConverter = void (*)(const PixelImage&, Row, unsigned char*);

RowConverter converterFor(std::int32_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1: return convertPacked<1>;
    case 2: return convertPacked<2>;
    case 4: return convertPacked<4>;
    case 8: return convert8;
    case 15:
    case 16: return convert16;
    case 24: return convert24;
    case 32: return convert32;
    default: return nullptr;
  }
}

// Whether the rows really hold width pixels of bitsPerPixel each, so that
// no conversion reads past a row.
bool rowsAreWhole(const PixelImage& image) {
  if (image.width <= 0 || image.height <= 0 || image.rowLength <= 0) return false;
  const auto rowLength = static_cast<std::size_t>(image.rowLength);
  const std::size_t needed = (static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.bitsPerPixel) + 7) / 8;
  return needed <= rowLength && rowLength * static_cast<std::size_t>(image.height) == image.pixels.size();
}

bool isJpegName(const std::string& name) { return hasExtension(name, {".JPG", ".JPE", ".JPEG"}); }
bool isPngName(const std::string& name) { return hasExtension(name, {".PNG", ".PING"}); }
bool isPixelName(const std::string& name) { return isJpegName(name) || isPngName(name) || isPhotoFormatName(name); }

// A photo as a phone or a browser saves it is known by its bytes; other
// pictures by their names.
std::int32_t decodeForPixels(const ImageSource& source, const std::string& name, PixelImage& image,
                             const ImageBound& bound) {
  if (const PictureFormat format = pictureFormatOf(source); format != PictureFormat::Other)
    return decodePicture(source, format, name, image, bound);
  if (isJpegName(name)) {
    const std::int32_t result = decodeJpegSource(source, name, image, bound);
    if (result == kImageOk && image.bitsPerPixel == 8) image.bitsPerPixel = 0;  // greyscale and CMYK are refused
    return result;
  }
  return isPngName(name) ? decodePngSource(source, name, image, true, bound) : kImageFailed;
}

bool finishPixels(PixelImage& image, PixelBuffer& pixels, std::int32_t& width,
                  std::int32_t& height) {
  bool converted = false;
  try {
    converted = toPixels32(image, pixels);
  } catch (const std::bad_alloc&) {
    converted = false;
  }
  if (!converted) {
    pixels = {};
    width = height = 0;
    return false;
  }
  width = image.width;
  height = image.height;
  return true;
}

std::int32_t finishBitmap(PixelImage& image, std::optional<Bitmap>& bitmap) {
  try {
    return toScreenBitmap(image, bitmap) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

}  // namespace

bool toPixels32(PixelImage& image, PixelBuffer& out) {
  if (!rowsAreWhole(image)) return false;
  const auto width = static_cast<std::size_t>(image.width);
  if (image.bitsPerPixel == 32 && static_cast<std::size_t>(image.rowLength) == width * 4) {
    out = std::move(image.pixels);  // already blue, green, red, alpha without padding
    return true;
  }
  RowConverter convert = converterFor(image.bitsPerPixel);
  if (!convert) return false;
  out.resize(width * 4 * static_cast<std::size_t>(image.height));
  for (std::int32_t y = 0; y < image.height; ++y)
    convert(image, image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.rowLength),
            out.data() + static_cast<std::size_t>(y) * width * 4);
  return true;
}

// The screen has no alpha.
bool toScreenBitmap(PixelImage& image, std::optional<Bitmap>& bitmap) {
  PixelBuffer pixels;
  if (!toPixels32(image, pixels)) return false;
  Bitmap result(image.width, image.height);
  const auto width = static_cast<std::size_t>(image.width);
  for (int y = 0; y < image.height; ++y) {
    const unsigned char* s = pixels.data() + static_cast<std::size_t>(image.height - 1 - y) * width * 4;
    std::span<std::uint32_t> row = result.row(y);
    for (std::size_t x = 0; x < width; ++x, s += 4) row[x] = argb(255, s[2], s[1], s[0]);
  }
  bitmap = std::move(result);
  return true;
}

bool loadJpegPixels(const ResourceModule& module, const std::string& name, PixelBuffer& pixels,
                    std::int32_t& width, std::int32_t& height) {
  if (!isJpegName(name)) return false;
  PixelImage image;
  if (decodeJpeg(module, name, image) != kImageOk) {
    pixels = {};
    return false;
  }
  return finishPixels(image, pixels, width, height);
}

bool loadPngPixels(const ResourceModule& module, const std::string& name, PixelBuffer& pixels,
                   std::int32_t& width, std::int32_t& height) {
  if (!isPngName(name)) return false;
  PixelImage image;
  if (decodePngRows(module, name, image, true) != kImageOk) {
    pixels = {};
    return false;
  }
  return finishPixels(image, pixels, width, height);
}

std::optional<ImageSource> findPixelSource(const ResourceModule& module, const std::string& name) {
  if (!isPixelName(name)) return std::nullopt;
  return openImageSource(module, name);
}

bool decodePixelSource(const ImageSource& source, const std::string& name, PixelBuffer& pixels, std::int32_t& width,
                       std::int32_t& height, const ImageBound& bound) {
  PixelImage image;
  if (!isPixelName(name) || decodeForPixels(source, name, image, bound) != kImageOk) {
    pixels = {};
    return false;
  }
  return finishPixels(image, pixels, width, height);
}

std::int32_t loadJpegBitmap(const ResourceModule& module, const std::string& name, std::optional<Bitmap>& bitmap,
                            const ImageBound& bound) {
  if (!isJpegName(name)) return 0;
  PixelImage image;
  std::optional<ImageSource> source = openImageSource(module, name);
  if (!source || decodeJpegSource(*source, name, image, bound) != kImageOk) return 0;
  return finishBitmap(image, bitmap);
}

std::int32_t loadPngBitmap(const ResourceModule& module, const std::string& name, std::optional<Bitmap>& bitmap,
                           const ImageBound& bound) {
  if (!isPngName(name)) return 0;
  PixelImage image;
  std::optional<ImageSource> source = openImageSource(module, name);
  if (!source || decodePngSource(*source, name, image, false, bound) != kImageOk) return 0;
  return finishBitmap(image, bitmap);
}

}  // namespace wavenel
