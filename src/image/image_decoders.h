#pragma once
// PNG and JPEG pictures found by name (a stored archive file, a program
// resource, or a loose file relative to the current directory), decoded
// into one record, and turned into 32-bit pixels or a screen bitmap.
// Decodes run one at a time on the main thread, except a decode of an
// already found source (decodePixelSource), which touches nothing shared.

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "image/image_source.h"
#include "platform/bitmap.h"
#include "platform/resource_module.h"

namespace wavenel {

// Pictures within these limits decode at their own size.
inline constexpr std::int32_t kMaxImageSide = 16384;               // pixels per side
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{64} << 20;  // 64 megapixels
// Larger ones decode scaled down, keeping their aspect, to at most this:
// already more than a flag can show (a grid of at most 60 columns by 15
// rows, each triangle within half a 256-texel tile), and memory stays
// bounded by it rather than by the file.
inline constexpr std::int32_t kScaledImageSide = 8192;                  // pixels per side
inline constexpr std::int64_t kScaledImagePixels = std::int64_t{16} << 20;  // 16 megapixels
// Sizes no photo has (a JPEG cannot be larger than 65535 a side) are
// refused before anything is allocated, with the reason in the debug log.
inline constexpr std::int32_t kHardImageSide = 65535;                  // pixels per side
inline constexpr std::int64_t kHardImagePixels = std::int64_t{1} << 30;  // 1 gigapixel

// Decoders take the largest size the caller will use: a picture larger
// than the bound comes out upright (the file's orientation applied) and
// reduced to fit within it, aspect kept, and is never held whole at more
// than the nearest size at or above the bound its format decodes to.
struct ImageBound {
  std::int32_t width = kMaxImageSide;        // pixels of the upright picture
  std::int32_t height = kMaxImageSide;       // rows of the upright picture
  std::int64_t pixels = kScaledImagePixels;  // width x height
};

inline constexpr std::int32_t kImageOk = 0;
inline constexpr std::int32_t kImageFailed = 1;

// Allocates without zero-filling: the decoders write every byte of their
// rows (padding included) and the loaders every byte of their pixels.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
  using std::allocator<T>::allocator;
  template <class U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using PixelBuffer = std::vector<unsigned char, UninitializedAllocator<unsigned char>>;

struct PaletteEntry {
  std::uint8_t blue = 0;
  std::uint8_t green = 0;
  std::uint8_t red = 0;
  std::uint8_t reserved = 0;
};
using PaletteTable = std::array<PaletteEntry, 256>;

// One decoded picture. Rows are bottom-up (the first row in memory is the
// picture's bottom row), each rowLength bytes, a multiple of 4; colour
// samples are blue first; palette and grey pictures hold indices.
struct PixelImage {
  std::int32_t paletteCount = 0;       // palette entries in use; 0 without a palette
  PaletteTable palette{};              // filled by the decoder
  std::int32_t headerBitsPerPixel = 0;  // as a bitmap header states it for these rows
  std::int32_t bitsPerPixel = 0;       // of the stored rows
  std::int32_t width = 0;              // pixels
  std::int32_t height = 0;             // rows
  std::int32_t rowLength = 0;          // bytes per row in memory
  PixelBuffer pixels;                  // empty when decoding failed
};

// 0 on success, 1 on failure, E_NOTIMPL when the name has no ".".
std::int32_t decodeJpeg(const ResourceModule& module, const std::string& name, PixelImage& image);
// 0 on success, 1 on failure. 16-bit samples become 8-bit, grey with
// alpha becomes blue-green-red-alpha, grey of 1, 2 or 4 bits becomes 8 bits.
std::int32_t decodePng(const ResourceModule& module, const std::string& name, PixelImage& image);
// The same for a PNG file's bytes held in memory (an icon resource).
std::int32_t decodePngBytes(std::span<const unsigned char> bytes, PixelImage& image);

// A decoded picture as width x height pixels of blue, green, red, alpha,
// in its rows' (bottom-up) order without padding, converted by
// bitsPerPixel (1, 2, 4, 8 through the palette; 15 and 16 as 5-bit-field
// words; 24; 32 as is, moving the rows). False when the depth is refused
// or the rows do not hold the picture.
bool toPixels32(PixelImage& image, PixelBuffer& out);
// The picture as an opaque screen bitmap, top row first; false as above.
bool toScreenBitmap(PixelImage& image, std::optional<Bitmap>& bitmap);

// width x height pixels of blue, green, red, alpha, bottom row first, no
// padding. False at once, touching nothing, unless the name ends in .JPG,
// .JPE or .JPEG (any case); grey, CMYK and YCCK JPEGs come out in colour.
bool loadJpegPixels(const ResourceModule& module, const std::string& name, PixelBuffer& pixels,
                    std::int32_t& width, std::int32_t& height);
// The same for names ending in .PNG or .PING (any case).
bool loadPngPixels(const ResourceModule& module, const std::string& name, PixelBuffer& pixels,
                   std::int32_t& width, std::int32_t& height);

// The pixel loaders in two halves, so that the decode may run on another
// thread: the source is found (an archive file's bytes read) where the
// picture is asked for; none unless the name is one the loaders take.
// The decode then needs nothing but the source and the name. These also
// take HEIC, AVIF and WebP photos, known by their bytes (image_format.h).
std::optional<ImageSource> findPixelSource(const ResourceModule& module, const std::string& name);
bool decodePixelSource(const ImageSource& source, const std::string& name, PixelBuffer& pixels, std::int32_t& width,
                       std::int32_t& height, const ImageBound& bound = {});

// 1 with an opaque screen bitmap, or 0 (bitmap untouched). Same extension
// rules as the pixel loaders.
std::int32_t loadJpegBitmap(const ResourceModule& module, const std::string& name, std::optional<Bitmap>& bitmap,
                            const ImageBound& bound = {});
std::int32_t loadPngBitmap(const ResourceModule& module, const std::string& name, std::optional<Bitmap>& bitmap,
                           const ImageBound& bound = {});

// Header only, the size upright (as the camera's orientation turns it).
// bits: 8 for a greyscale, CMYK or YCCK file, else 24 (per pixel).
// Returns like decodeJpeg; after a failure the values reached are
// reported (0 x 0 x 24 when the header could not be read), except for a
// name without "." which reports nothing.
std::int32_t probeJpeg(const ResourceModule& module, const std::string& name, std::int32_t& width,
                       std::int32_t& height, std::int32_t& bits);
// Header only. bitDepth is per sample (1, 2, 4, 8 or 16). The numbers are
// written once the header is read and left untouched if it is not.
std::int32_t probePng(const ResourceModule& module, const std::string& name, std::int32_t& width,
                      std::int32_t& height, std::int32_t& bitDepth);

// The same two probes on a source opened already by openImageSource (the
// photo folder takes the file's time from the same opening).
struct ImageSource;
std::int32_t probeJpeg(const ImageSource& source, const std::string& name, std::int32_t& width,
                       std::int32_t& height, std::int32_t& bits);
std::int32_t probePng(const ImageSource& source, const std::string& name, std::int32_t& width,
                      std::int32_t& height, std::int32_t& bitDepth);

}  // namespace wavenel
