// PNG decoding and probing on stb_image, the Windows build's decoder. The
// header and palette are read here; stb decodes the samples.

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "image/image_decoders.h"
#include "image/image_backend.h"
#include "image/image_orientation.h"
#include "image/image_png.h"
#include "image/image_source.h"
#include "image/stb/stb_decoders.h"
#include "platform/debug_output.h"

namespace wavenel {
namespace {

constexpr unsigned char kSignature[8] = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};
enum ColourType { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

std::uint32_t bigEndian(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

struct PngHeader {
  std::uint32_t width = 0, height = 0;
  int bitDepth = 0, colourType = 0, interlace = 0;
  std::vector<PaletteEntry> palette;  // PLTE, blue first
  std::vector<unsigned char> alpha;   // tRNS of a palette
  int orientation = kUpright;         // of an eXIf chunk
};

// The signature, IHDR, and the PLTE and tRNS before the first IDAT.
std::optional<PngHeader> readHeader(const std::vector<unsigned char>& bytes) {
  if (bytes.size() < 33 || std::memcmp(bytes.data(), kSignature, 8) != 0) return std::nullopt;
  if (bigEndian(&bytes[8]) != 13 || std::memcmp(&bytes[12], "IHDR", 4) != 0) return std::nullopt;
  PngHeader h;
  h.width = bigEndian(&bytes[16]);
  h.height = bigEndian(&bytes[20]);
  h.bitDepth = bytes[24];
  h.colourType = bytes[25];
  h.interlace = bytes[28];
  for (std::size_t at = 33; at + 8 <= bytes.size();) {
    const std::uint64_t length = bigEndian(&bytes[at]);
    const unsigned char* type = &bytes[at + 4];
    if (at + 12 + length > bytes.size() || std::memcmp(type, "IDAT", 4) == 0) break;
    const unsigned char* data = &bytes[at + 8];
    if (std::memcmp(type, "PLTE", 4) == 0)
      for (std::uint64_t i = 0; i + 3 <= length && h.palette.size() < 256; i += 3)
        h.palette.push_back({data[i + 2], data[i + 1], data[i], 0});
    if (std::memcmp(type, "tRNS", 4) == 0) h.alpha.assign(data, data + length);
    if (std::memcmp(type, "eXIf", 4) == 0) h.orientation = tiffOrientation({data, static_cast<std::size_t>(length)});
    at += 12 + length;
  }
  return h;
}

std::string fullName(const std::string& name, const char* kind, const char* message) {
  return name + ": " + kind + message + "\n";
}

// Palette pictures keep their packed indices, found again from the colours
// stb gives (the first entry of a repeated colour).
void packIndices(const stb::Decoded& d, const PngHeader& h, PixelImage& image) {
  const std::size_t bits = static_cast<std::size_t>(h.bitDepth);
  const std::size_t rowLength = alignRow((std::size_t(d.width) * bits + 7) / 8);
  image.pixels.assign(rowLength * std::size_t(d.height), 0);
  for (std::size_t y = 0; y < std::size_t(d.height); ++y) {
    unsigned char* row = image.pixels.data() + (std::size_t(d.height) - 1 - y) * rowLength;
    for (std::size_t x = 0; x < std::size_t(d.width); ++x) {
      const unsigned char* p = &d.pixels[(y * std::size_t(d.width) + x) * 4];
      std::size_t index = 0;
      for (std::size_t i = 0; i < h.palette.size(); ++i) {
        const PaletteEntry& e = h.palette[i];
        const unsigned char a = i < h.alpha.size() ? h.alpha[i] : 255;
        if (e.red == p[0] && e.green == p[1] && e.blue == p[2] && a == p[3]) {
          index = i;
          break;
        }
      }
      const std::size_t bit = x * bits, shift = 8 - bits - bit % 8;
      row[bit / 8] |= static_cast<unsigned char>(index << shift);
    }
  }
  image.rowLength = static_cast<std::int32_t>(rowLength);
}

// Samples of channels bytes a pixel as padded bottom-up rows, colour blue first.
void copyRows(const stb::Decoded& d, PixelImage& image) {
  const std::size_t n = std::size_t(d.channels), w = std::size_t(d.width), h = std::size_t(d.height);
  const std::size_t rowBytes = w * n, rowLength = alignRow(rowBytes);
  image.pixels.resize(rowLength * h);
  for (std::size_t y = 0; y < h; ++y) {
    unsigned char* out = image.pixels.data() + (h - 1 - y) * rowLength;
    std::memcpy(out, &d.pixels[y * rowBytes], rowBytes);
    std::memset(out + rowBytes, 0, rowLength - rowBytes);
    if (n >= 3)
      for (std::size_t x = 0; x < w; ++x) std::swap(out[x * n], out[x * n + 2]);
  }
  image.rowLength = static_cast<std::int32_t>(rowLength);
}

std::int32_t decodeBytes(const std::vector<unsigned char>& bytes, const std::string& name, PixelImage& image,
                         bool forPixels32, const ImageBound& bound) {
  const std::optional<PngHeader> header = readHeader(bytes);
  if (!header) {
    debugOutput(fullName(name, "stb_image error: ", "Not a PNG file"));
    return kImageFailed;
  }
  const PngHeader& h = *header;
  if (h.width > std::uint32_t(kHardImageSide) || h.height > std::uint32_t(kHardImageSide)) {
    debugOutput(fullName(name, "stb_image warning: ", "Image width or height exceeds user limit"));
    return kImageFailed;
  }
  if (!withinHardLimits(h.width, h.height)) {
    debugOutput(fullName(name, "stb_image error: ", "Image too large: larger than any photo"));
    return kImageFailed;
  }
  const std::uint32_t factor = reductionFactor(h.width, h.height);
  if (factor > 1) {
    if (h.interlace != 0) {
      debugOutput(fullName(name, "stb_image error: ", "Interlaced image too large to read scaled down"));
      return kImageFailed;
    }
    debugOutput(fullName(name, "stb_image warning: ", "Image larger than the decoders' size: decoded scaled down"));
  }
  // A picture larger than the caller uses comes out as 32-bit rows
  // reduced to fit, as the Linux decoder gives it; so does one to be
  // turned upright (a palette's packed indices cannot be turned).
  const ImageSize size = fittedSize((h.width + factor - 1) / factor, (h.height + factor - 1) / factor,
                                    storedBound(bound, h.orientation));
  const bool reduced = size.width != h.width || size.height != h.height || h.orientation != kUpright;
  const bool rgbTo32 = forPixels32 && h.colourType == kRgb;
  const int channels = reduced || h.colourType == kPalette || h.colourType == kGreyAlpha || h.colourType == kRgba || rgbTo32
                           ? 4
                           : h.colourType == kGrey ? 1 : 3;
  std::optional<stb::Decoded> d = stb::decode(bytes, channels, name);
  if (!d) return kImageFailed;
  stb::fillGreyRamp(image.palette);
  image.paletteCount = 0;
  if (reduced) {
    stb::reduceAndTurn(d, size, h.orientation, image);
    return kImageOk;
  }
  if (h.colourType == kPalette) {
    packIndices(*d, h, image);
    for (std::size_t i = 0; i < h.palette.size(); ++i) image.palette[i] = h.palette[i];
    image.paletteCount = static_cast<std::int32_t>(h.palette.size());
    image.headerBitsPerPixel = image.bitsPerPixel = h.bitDepth;
  } else {
    copyRows(*d, image);
    image.headerBitsPerPixel = image.bitsPerPixel = channels * 8;
  }
  image.width = d->width;
  image.height = d->height;
  return kImageOk;
}

}  // namespace

std::int32_t decodePngFrom(const ImageSource& source, const std::string& name, PixelImage& image, bool forPixels32,
                           const ImageBound& bound) {
  std::optional<std::vector<unsigned char>> bytes = stb::readAll(source);
  if (!bytes) {
    debugOutput(fullName(name, "stb_image error: ", "Read Error"));
    return kImageFailed;
  }
  return decodeBytes(*bytes, name, image, forPixels32, bound);
}

std::int32_t probePng(const ImageSource& source, const std::string&, std::int32_t& width, std::int32_t& height,
                      std::int32_t& bitDepth) {
  std::optional<std::vector<unsigned char>> bytes = stb::readAll(source);
  if (!bytes) return kImageFailed;
  const std::optional<PngHeader> h = readHeader(*bytes);
  if (!h) return kImageFailed;
  // The size the photo is seen at, upright.
  const bool sideways = turnsSideways(h->orientation);
  width = static_cast<std::int32_t>(sideways ? h->height : h->width);
  height = static_cast<std::int32_t>(sideways ? h->width : h->height);
  bitDepth = h->bitDepth;
  return kImageOk;
}

}  // namespace wavenel
