// PNG decoding and probing on libpng.

#include <png.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "platform/debug_output.h"
#include "image/image_decoders.h"
#include "image/image_backend.h"
#include "image/image_orientation.h"
#include "image/image_png.h"
#include "image/image_source.h"

static_assert(std::endian::native == std::endian::little, "pixel words are assembled little-endian");

namespace wavenel {
namespace {

// What libpng may allocate for one chunk (its own safe default), and how
// many ancillary chunks it may keep: a chunk that claims more is an error
// before anything is allocated for it.
constexpr png_alloc_size_t kMaxChunkBytes = 8'000'000;
constexpr png_uint_32 kMaxKeptChunks = 128;
// Text and suggested-palette chunks are never used: they are skipped
// unread instead of being allocated, inflated and kept.
constexpr png_byte kSkippedChunks[] = "tEXt\0zTXt\0iTXt\0sPLT";

// Where the read function takes its bytes from.
struct PngInput {
  const ImageSource* source = nullptr;
  const std::string* name = nullptr;  // for the debug log
  std::size_t position = 0;  // in the memory block
};

void sendMessage(png_structp png, const char* kind, png_const_charp message) {
  const auto* in = static_cast<const PngInput*>(png_get_io_ptr(png));
  std::string line = (in && in->name ? *in->name + ": " : std::string()) + kind + (message ? message : "") + "\n";
  debugOutput(line);
}

// libpng's messages go to the debug log like every decoder message; an
// error then jumps back to the decode, which fails.
[[noreturn]] void onError(png_structp png, png_const_charp message) {
  sendMessage(png, "libpng error: ", message);
  png_longjmp(png, 1);
}

void onWarning(png_structp png, png_const_charp message) { sendMessage(png, "libpng warning: ", message); }

// From a file the requested count; from memory the requested count or
// what remains. Fewer bytes than requested is an error.
void readData(png_structp png, png_bytep out, png_size_t count) {
  auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
  std::size_t delivered = 0;
  if (in->source->isFile()) {
    delivered = in->source->file->read(out, count);
  } else {
    std::span<const unsigned char> bytes = in->source->bytes();
    delivered = std::min(count, bytes.size() - in->position);
    std::memcpy(out, bytes.data() + in->position, delivered);
    in->position += delivered;
  }
  if (delivered < count) png_error(png, "Read Error");
}

struct PngHeader {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colorType = 0;
  int interlace = 0;
  bool read = false;  // the values above are the file's
};

// A read structure with its info structure, destroyed with the object.
struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngInput input;
  PngHeader header;
  std::vector<png_bytep> rows;  // row pointers during png_read_image
  bool forPixels32 = false;  // 8-bit RGB(A) rows as blue, green, red, alpha in one pass
  ImageBound bound;          // the largest picture the caller uses
  int orientation = kUpright;  // of an eXIf chunk before the picture data
  ImageSize size;            // the picture's size within it
  bool reduced = false;      // read row by row into a smaller picture
  PixelBuffer row;           // one file row while reducing
  std::optional<RowReducer> reducer;

  PngReader(const ImageSource& source, const std::string& name) {
    input.source = &source;
    input.name = &name;
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (png) info = png_create_info_struct(png);
    if (!info) return;
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxKeptChunks);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, 4);
  }
  ~PngReader() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
};

// The functions that call libpng hold no objects with destructors, so
// that libpng's jump back skips nothing that needs cleaning up.

// The pixel loader's shortcut for 8-bit RGB: inside libpng's row buffer,
// each pixel becomes blue, green, red, 255, in place from the end of the
// row backwards (a pixel's four bytes never reach a pixel not yet read).
// Pixel x > 0 is read as the word of bytes 3x - 1 to 3x + 2, which on a
// little-endian machine byte-swaps into blue, green, red, and a top byte
// that becomes 255.
void rgbToBgra(png_structp, png_row_infop row, png_bytep data) {
  const png_uint_32 width = row->width;
  for (png_uint_32 x = width; x-- > 1;) {
    std::uint32_t word;
    std::memcpy(&word, data + 3 * x - 1, 4);
    word = __builtin_bswap32(word) | 0xFF000000u;
    std::memcpy(data + 4 * x, &word, 4);
  }
  if (width > 0) {
    const png_byte red = data[0];
    data[0] = data[2];
    data[2] = red;
    data[3] = 255;
  }
  row->color_type = PNG_COLOR_TYPE_RGB_ALPHA;
  row->channels = 4;
  row->pixel_depth = 32;
  row->rowbytes = std::size_t{width} * 4;
}

// The same for 8-bit RGBA: red and blue change places in each word,
// four words at a time.
std::uint32_t swapRedBlue(std::uint32_t w) { return (w & 0xFF00FF00u) | (w & 0xFFu) << 16 | (w >> 16 & 0xFFu); }

void rgbaToBgra(png_structp, png_row_infop row, png_bytep data) {
  using Words = std::uint32_t __attribute__((vector_size(16)));
  const std::size_t width = row->width;
  std::size_t x = 0;
  for (; x + 4 <= width; x += 4) {
    Words w;
    std::memcpy(&w, data + 4 * x, sizeof w);
    w = (w & 0xFF00FF00u) | (w & 0xFFu) << 16 | (w >> 16 & 0xFFu);
    std::memcpy(data + 4 * x, &w, sizeof w);
  }
  for (; x < width; ++x) {
    std::uint32_t w;
    std::memcpy(&w, data + 4 * x, 4);
    w = swapRedBlue(w);
    std::memcpy(data + 4 * x, &w, 4);
  }
}

// Whether the pixel loader's own row pass replaces the blue-first request.
bool fusesRgb(const PngReader& r) {
  return r.forPixels32 && !r.reduced && r.header.bitDepth == 8 &&
         (r.header.colorType == PNG_COLOR_TYPE_RGB || r.header.colorType == PNG_COLOR_TYPE_RGB_ALPHA);
}

// Steps up to the header and the blue-first and de-interlacing requests.
void readHeader(PngReader& r) {
  png_set_read_fn(r.png, &r.input, readData);
  png_set_sig_bytes(r.png, 0);
  png_read_info(r.png, r.info);
  PngHeader& h = r.header;
  png_get_IHDR(r.png, r.info, &h.width, &h.height, &h.bitDepth, &h.colorType, &h.interlace, nullptr, nullptr);
  h.read = true;
  png_uint_32 exifLength = 0;
  png_bytep exif = nullptr;
  if (png_get_eXIf_1(r.png, r.info, &exifLength, &exif) != 0 && exif) r.orientation = tiffOrientation({exif, exifLength});
  r.size = fittedSize(h.width, h.height, storedBound(r.bound, r.orientation));
  // An interlaced file cannot be read a row at a time: within the
  // decoders' own size it is read whole and reduced after.
  r.reduced = (r.size.width != h.width || r.size.height != h.height) &&
              (h.interlace == PNG_INTERLACE_NONE || !withinImageLimits(h.width, h.height));
  if (!fusesRgb(r)) png_set_bgr(r.png);  // the fused pass swaps itself
  png_set_interlace_handling(r.png);
}

std::int32_t probeSteps(PngReader& r) {
  if (setjmp(png_jmpbuf(r.png))) return kImageFailed;
  readHeader(r);
  return kImageOk;
}

// The uncommon layouts are brought to ones every consumer handles, so no
// row can be longer than the buffer made for it.
void normaliseSamples(PngReader& r) {
  const PngHeader& h = r.header;
  if (h.bitDepth == 16) png_set_scale_16(r.png);
  if (h.colorType == PNG_COLOR_TYPE_GRAY && h.bitDepth < 8) png_set_expand_gray_1_2_4_to_8(r.png);
  if (h.colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(r.png);
  // A picture to be turned upright has whole bytes per pixel.
  if (h.colorType == PNG_COLOR_TYPE_PALETTE && h.bitDepth < 8 && r.orientation != kUpright) png_set_packing(r.png);
  if (fusesRgb(r)) {
    png_set_read_user_transform_fn(r.png, h.colorType == PNG_COLOR_TYPE_RGB ? rgbToBgra : rgbaToBgra);
    png_set_user_transform_info(r.png, nullptr, 8, 4);
  }
}

void fillGreyRamp(PaletteTable& palette) {
  for (int i = 0; i < 256; ++i) {
    auto v = static_cast<std::uint8_t>(i);
    palette[static_cast<std::size_t>(i)] = {v, v, v, v};
  }
}

void describeRows(PngReader& r, PixelImage& image) {
  const int depth = png_get_bit_depth(r.png, r.info);
  fillGreyRamp(image.palette);
  image.paletteCount = 0;
  if (r.header.colorType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp entries = nullptr;
    int count = 0;
    if (png_get_PLTE(r.png, r.info, &entries, &count) == 0) count = 0;
    for (int i = 0; i < count && i < 256; ++i)
      image.palette[static_cast<std::size_t>(i)] = {entries[i].blue, entries[i].green, entries[i].red, 0};
    image.paletteCount = count;
    image.headerBitsPerPixel = image.bitsPerPixel = depth;
  } else if (r.header.colorType == PNG_COLOR_TYPE_GRAY) {
    image.headerBitsPerPixel = 8;
    image.bitsPerPixel = depth;
  } else {
    image.headerBitsPerPixel = image.bitsPerPixel = png_get_channels(r.png, r.info) * depth;
  }
}

// A picture larger than the caller uses: every sample becomes 8-bit
// blue, green, red, alpha, and the rows are averaged into the smaller
// picture as they are read, so only one file row and the reduced picture
// are ever held. Interlaced files cannot be read a row at a time, so one
// beyond the decoders' own size is refused.
std::int32_t reduceRows(PngReader& r, PixelImage& image) {
  const PngHeader& h = r.header;
  if (h.interlace != PNG_INTERLACE_NONE) png_error(r.png, "Interlaced image too large to read scaled down");
  png_set_expand(r.png);
  if (h.bitDepth == 16) png_set_scale_16(r.png);
  png_set_gray_to_rgb(r.png);
  png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(r.png, r.info);
  if (png_get_rowbytes(r.png, r.info) != std::size_t{h.width} * 4) png_error(r.png, "Unexpected row layout");
  r.row.resize(std::size_t{h.width} * 4);
  if (!withinImageLimits(h.width, h.height)) png_warning(r.png, "Image larger than the decoders' size: decoded scaled down");
  r.reducer.emplace(h.width, h.height, 4, r.size, image);
  for (std::size_t y = 0; y < h.height; ++y) {
    png_read_row(r.png, r.row.data(), nullptr);
    r.reducer->addRow(r.row.data());
  }
  png_read_end(r.png, nullptr);
  fillGreyRamp(image.palette);
  image.paletteCount = 0;
  return kImageOk;
}

std::int32_t decodeSteps(PngReader& r, PixelImage& image) {
  if (setjmp(png_jmpbuf(r.png))) return kImageFailed;
  // Sizes no photo has are refused by libpng while it reads the header.
  png_set_user_limits(r.png, kHardImageSide, kHardImageSide);
  readHeader(r);
  if (!withinHardLimits(r.header.width, r.header.height)) png_error(r.png, "Image too large: larger than any photo");
  if (r.reduced) return reduceRows(r, image);
  if (!withinImageLimits(r.header.width, r.header.height)) png_error(r.png, "Image too large to read whole");
  normaliseSamples(r);
  png_read_update_info(r.png, r.info);
  describeRows(r, image);
  // Grey rows hold one byte per pixel, which is what the row bytes are
  // now that every grey picture has 8-bit samples.
  const std::size_t rowBytes = png_get_rowbytes(r.png, r.info);
  const std::size_t rowLength = alignRow(rowBytes);
  const std::size_t height = r.header.height;
  image.pixels.resize(rowLength * height);
  r.rows.resize(height);
  for (std::size_t i = 0; i < height; ++i) {
    r.rows[i] = image.pixels.data() + (height - 1 - i) * rowLength;
    // Padding, and the last byte, whose unused low bits libpng keeps.
    std::memset(r.rows[i] + rowBytes - 1, 0, rowLength - rowBytes + 1);
  }
  png_read_image(r.png, r.rows.data());
  r.rows = {};
  png_read_end(r.png, nullptr);
  image.width = static_cast<std::int32_t>(r.header.width);
  image.height = static_cast<std::int32_t>(height);
  image.rowLength = static_cast<std::int32_t>(rowLength);
  return kImageOk;
}

}  // namespace

std::int32_t decodePngFrom(const ImageSource& source, const std::string& name, PixelImage& image, bool forPixels32,
                           const ImageBound& bound) {
  PngReader reader(source, name);
  reader.forPixels32 = forPixels32;
  reader.bound = bound;
  const std::int32_t result = reader.png && reader.info ? decodeSteps(reader, image) : kImageFailed;
  if (result != kImageOk) return result;
  reduceToFit(image, storedBound(bound, reader.orientation));
  applyOrientation(image, reader.orientation);
  return result;
}

std::int32_t probePng(const ImageSource& source, const std::string& name, std::int32_t& width,
                      std::int32_t& height, std::int32_t& bitDepth) {
  PngReader reader(source, name);
  if (!reader.png || !reader.info) return kImageFailed;
  // Stops after the header: finishing the read would inflate all the
  // picture's data, which the probe does not need.
  std::int32_t result = probeSteps(reader);
  if (reader.header.read) {
    // The size the photo is seen at, upright.
    const bool sideways = turnsSideways(reader.orientation);
    width = static_cast<std::int32_t>(sideways ? reader.header.height : reader.header.width);
    height = static_cast<std::int32_t>(sideways ? reader.header.width : reader.header.height);
    bitDepth = reader.header.bitDepth;
  }
  return result;
}

}  // namespace wavenel
