// JPEG decoding and probing on stb_image, the Windows build's decoder. The
// frame header is read here, so that sizes and colour spaces are known
// before stb allocates anything.

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "image/image_backend.h"
#include "image/image_decoders.h"
#include "image/image_orientation.h"
#include "image/image_source.h"
#include "image/stb/stb_decoders.h"
#include "platform/debug_output.h"
#include "platform/status.h"

namespace wavenel {
namespace {

// As many scans as a progressive file may have before it is taken for
// hostile rather than decoded for minutes.
constexpr int kMaxScans = 1000;

struct JpegHeader {
  std::uint32_t width = 0, height = 0;
  int components = 0;
  int scans = 0;  // start-of-scan markers in the file
};

// The first frame header (SOF0 to SOF15 but DHT, JPG and DAC), and the
// scans: a marker's FF DA cannot appear inside entropy-coded data, where
// every FF is followed by 00 or a restart marker.
std::optional<JpegHeader> readHeader(const std::vector<unsigned char>& bytes) {
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
  JpegHeader h;
  bool framed = false;
  for (std::size_t at = 2; at + 4 <= bytes.size() && !framed;) {
    if (bytes[at] != 0xFF) return std::nullopt;
    const unsigned char marker = bytes[at + 1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    const std::size_t length = std::size_t{bytes[at + 2]} << 8 | bytes[at + 3];
    if (length < 2 || at + 2 + length > bytes.size()) return std::nullopt;
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (length < 8) return std::nullopt;
      h.height = std::uint32_t{bytes[at + 5]} << 8 | bytes[at + 6];
      h.width = std::uint32_t{bytes[at + 7]} << 8 | bytes[at + 8];
      h.components = bytes[at + 9];
      framed = true;
    }
    at += 2 + length;
  }
  if (!framed) return std::nullopt;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) ++h.scans;
  return h;
}

std::string sizeText(const std::string& name, std::uint32_t width, std::uint32_t height) {
  return name + ": " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// The largest M/8 of the picture within the scaled limits (M from 7 down),
// as libjpeg's DCT scaling would give it; 0 when none is.
int scaleToFit(const JpegHeader& h) {
  for (int m = 7; m >= 1; --m)
    if (withinScaledLimits((std::uint64_t{h.width} * m + 7) / 8, (std::uint64_t{h.height} * m + 7) / 8)) return m;
  return 0;
}

// Area averages of the decoded picture at width x height, as bottom-up
// padded rows of channels bytes (colour blue first).
void resample(const stb::Decoded& d, std::size_t width, std::size_t height, PixelImage& image) {
  const std::size_t n = std::size_t(d.channels), w = std::size_t(d.width), h = std::size_t(d.height);
  const std::size_t rowLength = alignRow(width * n);
  image.pixels.assign(rowLength * height, 0);
  for (std::size_t oy = 0; oy < height; ++oy) {
    const std::size_t y0 = oy * h / height, y1 = std::max(y0 + 1, (oy + 1) * h / height);
    unsigned char* out = image.pixels.data() + (height - 1 - oy) * rowLength;
    for (std::size_t ox = 0; ox < width; ++ox) {
      const std::size_t x0 = ox * w / width, x1 = std::max(x0 + 1, (ox + 1) * w / width);
      for (std::size_t c = 0; c < n; ++c) {
        std::uint64_t sum = 0;
        for (std::size_t y = y0; y < y1; ++y)
          for (std::size_t x = x0; x < x1; ++x) sum += d.pixels[(y * w + x) * n + c];
        const std::uint64_t count = (y1 - y0) * (x1 - x0);
        const std::size_t to = n == 3 ? 2 - c : c;  // blue first
        out[ox * n + to] = static_cast<unsigned char>((sum + count / 2) / count);
      }
    }
  }
  image.rowLength = static_cast<std::int32_t>(rowLength);
}

std::int32_t decodeBytes(const std::vector<unsigned char>& bytes, const std::string& name, PixelImage& image) {
  const std::optional<JpegHeader> header = readHeader(bytes);
  if (!header) {
    debugOutput(name + ": Not a JPEG file\n");
    return kImageFailed;
  }
  const JpegHeader& h = *header;
  if (h.scans > kMaxScans) {
    debugOutput("JPEG file has too many scans\n");
    return kImageFailed;
  }
  std::uint64_t width = h.width, height = h.height;
  if (!withinHardLimits(width, height) || (!withinImageLimits(width, height) && scaleToFit(h) == 0)) {
    debugOutput(sizeText(name, h.width, h.height) + " is larger than any photo: JPEG image too large\n");
    return kImageFailed;
  }
  if (!withinImageLimits(width, height)) {
    const int m = scaleToFit(h);
    width = (width * m + 7) / 8;
    height = (height * m + 7) / 8;
    debugOutput(sizeText(name, h.width, h.height) + ", decoded at " + std::to_string(m) + "/8\n");
  }
  // Four-component (CMYK) pictures are not decoded by this build.
  if (h.components != 1 && h.components != 3) {
    debugOutput(name + ": JPEG colour space not decoded\n");
    return kImageFailed;
  }
  const int channels = h.components == 1 ? 1 : 3;
  std::optional<stb::Decoded> d = stb::decode(bytes, channels, name);
  if (!d) return kImageFailed;
  resample(*d, width, height, image);
  stb::fillGreyRamp(image.palette);
  for (PaletteEntry& e : image.palette) e.reserved = 0;
  image.paletteCount = channels == 1 ? 256 : 0;
  image.width = static_cast<std::int32_t>(width);
  image.height = static_cast<std::int32_t>(height);
  image.headerBitsPerPixel = image.bitsPerPixel = channels == 1 ? 8 : 24;
  return kImageOk;
}

bool hasDot(const std::string& name) { return name.find('.') != std::string::npos; }

}  // namespace

std::int32_t decodeJpegFrom(const ImageSource& source, const std::string& name, PixelImage& image,
                            const ImageBound& bound) {
  std::optional<std::vector<unsigned char>> bytes = stb::readAll(source);
  const std::int32_t result = bytes ? decodeBytes(*bytes, name, image) : kImageFailed;
  if (result != kImageOk) return result;
  // The camera's orientation, as the Linux decoder applies it.
  const int orientation = jpegOrientation(*bytes);
  reduceToFit(image, storedBound(bound, orientation));
  applyOrientation(image, orientation);
  return result;
}

std::int32_t probeJpeg(const ResourceModule& module, const std::string& name, std::int32_t& width,
                       std::int32_t& height, std::int32_t& bits) {
  if (!hasDot(name)) return E_NOTIMPL;
  width = height = 0;
  bits = 24;
  std::optional<ImageSource> source = openImageSource(module, name);
  return source ? probeJpeg(*source, name, width, height, bits) : kImageFailed;
}

std::int32_t probeJpeg(const ImageSource& source, const std::string&, std::int32_t& width, std::int32_t& height,
                       std::int32_t& bits) {
  width = height = 0;
  bits = 24;
  std::optional<std::vector<unsigned char>> bytes = stb::readAll(source);
  const std::optional<JpegHeader> h = bytes ? readHeader(*bytes) : std::nullopt;
  if (!h) return kImageFailed;
  std::uint64_t w = h->width, ht = h->height;
  if (!withinImageLimits(w, ht) && withinHardLimits(w, ht)) {
    if (const int m = scaleToFit(*h)) {
      w = (w * m + 7) / 8;
      ht = (ht * m + 7) / 8;
    }
  }
  width = static_cast<std::int32_t>(w);
  height = static_cast<std::int32_t>(ht);
  bits = h->components == 3 ? 24 : 8;
  return kImageOk;
}

}  // namespace wavenel
