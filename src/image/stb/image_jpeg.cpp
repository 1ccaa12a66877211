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
  int adobeTransform = -1;  // of an Adobe APP14 segment: 0 CMYK, 1 YCbCr, 2 YCCK
  int scans = 0;            // start-of-scan markers in the file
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
    if (marker == 0xEE && length >= 14 && std::memcmp(&bytes[at + 4], "Adobe", 5) == 0) h.adobeTransform = bytes[at + 15];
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

// Grey, colour, and four-component pictures whose Adobe segment says how
// to read them (stb takes CMYK and YCCK only so, with the inks inverted).
bool decodesColours(const JpegHeader& h) {
  return h.components == 1 || h.components == 3 || (h.components == 4 && (h.adobeTransform == 0 || h.adobeTransform == 2));
}

std::int32_t decodeBytes(const std::vector<unsigned char>& bytes, const std::string& name, const ImageBound& bound,
                         PixelImage& image) {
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
  if (!decodesColours(h)) {
    debugOutput(name + ": JPEG colour space not decoded\n");
    return kImageFailed;
  }
  // stb has no scaled decode: the whole picture is held once, and reduced
  // row by row to the size the caller uses.
  const int orientation = jpegOrientation(bytes);
  const ImageSize size = fittedSize(width, height, storedBound(bound, orientation));
  std::optional<stb::Decoded> d = stb::decode(bytes, 3, name);
  if (!d) return kImageFailed;
  image.paletteCount = 0;
  stb::reduceAndTurn(d, size, orientation, image);
  return kImageOk;
}

}  // namespace

std::int32_t decodeJpegFrom(const ImageSource& source, const std::string& name, PixelImage& image,
                            const ImageBound& bound) {
  std::optional<std::vector<unsigned char>> bytes = stb::readAll(source);
  return bytes ? decodeBytes(*bytes, name, bound, image) : kImageFailed;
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
  // The size the photo is seen at, upright.
  const bool sideways = turnsSideways(jpegOrientation(*bytes));
  width = static_cast<std::int32_t>(sideways ? ht : w);
  height = static_cast<std::int32_t>(sideways ? w : ht);
  bits = h->components == 3 ? 24 : 8;
  return kImageOk;
}

}  // namespace wavenel
