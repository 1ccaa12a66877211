#pragma once
// Photos as phones and browsers save them: HEIF pictures (HEIC with HEVC,
// AVIF with AV1) and WebP ones, known by their first bytes whatever their
// names say. Each build decodes those it has a library for; the others
// are listed but cannot be shown.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "image/image_decoders.h"
#include "image/image_source.h"

namespace wavenel {

enum class PictureFormat {
  Other,  // none of these (a PNG, a JPEG, or anything else)
  Heic,   // a HEIF file of HEVC pictures
  Avif,   // a HEIF file of AV1 pictures
  Heif,   // a HEIF file that names neither
  Webp,
};

// Enough of a file's start for the brands of a HEIF file's first box.
inline constexpr std::size_t kFormatHeadBytes = 256;

// The format a file's first bytes show.
PictureFormat sniffPictureFormat(std::span<const unsigned char> head);
// The same for a source, read without moving its reader.
PictureFormat pictureFormatOf(const ImageSource& source);

// Names these photos are saved under (any case): .HEIC .HEIF .HIF .AVIF .WEBP.
bool isPhotoFormatName(std::string_view name);

// Whether this build decodes pictures of the format (PNG and JPEG: Other).
bool buildDecodes(PictureFormat format);
// The file patterns a chooser of photos offers: "*.JPG;*.PNG", then those
// of the formats above that this build decodes.
std::string photoFilePatterns();

// Header only, like probeJpeg: bits 24, or 32 with alpha. 0 on success,
// 1 on failure (a format this build does not decode fails too).
std::int32_t probePicture(const ImageSource& source, PictureFormat format, const std::string& name,
                          std::int32_t& width, std::int32_t& height, std::int32_t& bits);
// Decodes into 32-bit rows (blue, green, red, alpha, bottom-up), upright
// as the file's own rotation and mirroring say, and within bound as
// ImageBound promises. 0 on success, 1 on failure.
std::int32_t decodePicture(const ImageSource& source, PictureFormat format, const std::string& name,
                           PixelImage& image, const ImageBound& bound = {});

// What each build's decoders provide for the two above (Linux: libheif
// and libwebp; a build without them fails every picture of theirs). The
// decodes may throw std::bad_alloc.
bool buildDecodesHeif(PictureFormat format);
bool buildDecodesWebp();
std::int32_t probeHeif(const ImageSource& source, const std::string& name, std::int32_t& width,
                       std::int32_t& height, std::int32_t& bits);
std::int32_t probeWebp(const ImageSource& source, const std::string& name, std::int32_t& width,
                       std::int32_t& height, std::int32_t& bits);
std::int32_t decodeHeifFrom(const ImageSource& source, const std::string& name, PixelImage& image,
                            const ImageBound& bound);
std::int32_t decodeWebpFrom(const ImageSource& source, const std::string& name, PixelImage& image,
                            const ImageBound& bound);

}  // namespace wavenel
