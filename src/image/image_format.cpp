#include "image/image_format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace wavenel {
namespace {

// HEIF brands by the pictures they promise, the more telling first.
struct Brand {
  char name[5];
  PictureFormat format;
};
constexpr Brand kBrands[] = {
    {"heic", PictureFormat::Heic}, {"heix", PictureFormat::Heic}, {"heim", PictureFormat::Heic},
    {"heis", PictureFormat::Heic}, {"hevc", PictureFormat::Heic}, {"hevx", PictureFormat::Heic},
    {"hevm", PictureFormat::Heic}, {"hevs", PictureFormat::Heic}, {"avif", PictureFormat::Avif},
    {"avis", PictureFormat::Avif}, {"mif1", PictureFormat::Heif}, {"msf1", PictureFormat::Heif},
};

PictureFormat brandFormat(const unsigned char* brand) {
  for (const Brand& b : kBrands)
    if (std::memcmp(b.name, brand, 4) == 0) return b.format;
  return PictureFormat::Other;
}

// A major brand that names the codec decides; otherwise the compatible
// brands do, one that names the codec before a plain HEIF one.
PictureFormat ftypFormat(std::span<const unsigned char> head) {
  const std::uint32_t size = std::uint32_t{head[0]} << 24 | std::uint32_t{head[1]} << 16 |
                             std::uint32_t{head[2]} << 8 | head[3];
  if (size < 16) return PictureFormat::Other;
  const PictureFormat major = brandFormat(head.data() + 8);
  if (major == PictureFormat::Heic || major == PictureFormat::Avif) return major;
  const std::size_t end = std::min<std::size_t>(size, head.size());
  PictureFormat best = major;
  for (std::size_t at = 16; at + 4 <= end; at += 4) {
    const PictureFormat f = brandFormat(head.data() + at);
    if (f != PictureFormat::Other && (best == PictureFormat::Other || best == PictureFormat::Heif)) best = f;
  }
  return best;
}

}  // namespace

PictureFormat sniffPictureFormat(std::span<const unsigned char> head) {
  if (head.size() >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 && std::memcmp(head.data() + 8, "WEBP", 4) == 0)
    return PictureFormat::Webp;
  if (head.size() >= 16 && std::memcmp(head.data() + 4, "ftyp", 4) == 0) return ftypFormat(head);
  return PictureFormat::Other;
}

PictureFormat pictureFormatOf(const ImageSource& source) {
  if (!source.isFile()) {
    std::span<const unsigned char> bytes = source.bytes();
    return sniffPictureFormat(bytes.first(std::min(bytes.size(), kFormatHeadBytes)));
  }
  if (std::span<const unsigned char> head = source.file->head(kFormatHeadBytes); !head.empty())
    return sniffPictureFormat(head);
  std::array<unsigned char, kFormatHeadBytes> head;
  const std::size_t n = source.file->file().readAt(0, head.data(), head.size());
  return sniffPictureFormat(std::span<const unsigned char>(head.data(), n));
}

bool isPhotoFormatName(std::string_view name) {
  return hasExtension(name, {".HEIC", ".HEIF", ".HIF", ".AVIF", ".WEBP"});
}

bool buildDecodes(PictureFormat format) {
  switch (format) {
    case PictureFormat::Other: return true;
    case PictureFormat::Webp: return buildDecodesWebp();
    case PictureFormat::Heic:
    case PictureFormat::Avif:
    case PictureFormat::Heif: return buildDecodesHeif(format);
  }
  return false;
}

std::string photoFilePatterns() {
  struct Patterns {
    PictureFormat format;
    const char* patterns;
  };
  static constexpr Patterns kPatterns[] = {
      {PictureFormat::Heic, ";*.HEIC;*.HEIF"}, {PictureFormat::Avif, ";*.AVIF"}, {PictureFormat::Webp, ";*.WEBP"}};
  std::string out = "*.JPG;*.PNG";
  for (const Patterns& p : kPatterns)
    if (buildDecodes(p.format)) out += p.patterns;
  return out;
}

std::int32_t probePicture(const ImageSource& source, PictureFormat format, const std::string& name,
                          std::int32_t& width, std::int32_t& height, std::int32_t& bits) {
  if (format == PictureFormat::Other || !buildDecodes(format)) return kImageFailed;
  return format == PictureFormat::Webp ? probeWebp(source, name, width, height, bits)
                                       : probeHeif(source, name, width, height, bits);
}

// A picture too large for the memory left fails like a broken one, and a
// failed decode leaves no pixels behind.
std::int32_t decodePicture(const ImageSource& source, PictureFormat format, const std::string& name,
                           PixelImage& image, const ImageBound& bound) {
  image.pixels.clear();
  std::int32_t result = kImageFailed;
  if (format != PictureFormat::Other && buildDecodes(format)) {
    try {
      result = format == PictureFormat::Webp ? decodeWebpFrom(source, name, image, bound)
                                              : decodeHeifFrom(source, name, image, bound);
    } catch (const std::bad_alloc&) {
      result = kImageFailed;
    }
  }
  if (result != kImageOk) image.pixels = {};
  return result;
}

}  // namespace wavenel
