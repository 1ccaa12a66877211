// HEIC and AVIF photos on libheif (HEVC through libde265, AV1 through
// dav1d or aom), decoded upright: libheif applies the file's own rotation,
// mirroring and cropping.

#include <libheif/heif.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "image/image_backend.h"
#include "image/image_format.h"
#include "platform/debug_output.h"

namespace wavenel {
namespace {

// A HEIF picture is decoded whole and then reduced to the size asked for
// (its codecs cannot decode at a smaller size); beyond the decoders' own
// size and past this many pixels that would take more memory than a photo
// is worth. A phone's 108-megapixel picture is within it.
constexpr std::uint64_t kHeifWholePixels = std::uint64_t{128} << 20;

struct ContextFree {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleRelease {
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageRelease {
  void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsFree {
  void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
using Handle = std::unique_ptr<heif_image_handle, HandleRelease>;

// A loose file read where libheif asks, so that a probe reads only the
// boxes that describe the picture and not its coded data.
struct FileInput {
  const ReadOnlyFile* file = nullptr;
  std::int64_t position = 0;
};

std::int64_t filePosition(void* user) { return static_cast<FileInput*>(user)->position; }

int readFile(void* data, std::size_t size, void* user) {
  auto* in = static_cast<FileInput*>(user);
  const std::size_t n = in->file->readAt(in->position, data, size);
  in->position += static_cast<std::int64_t>(n);
  return n == size ? 0 : 1;
}

int seekFile(std::int64_t position, void* user) {
  auto* in = static_cast<FileInput*>(user);
  if (position < 0 || position > in->file->size()) return 1;
  in->position = position;
  return 0;
}

heif_reader_grow_status fileSize(std::int64_t target, void* user) {
  return target > static_cast<FileInput*>(user)->file->size() ? heif_reader_grow_status_size_beyond_eof
                                                              : heif_reader_grow_status_size_reached;
}

// A file's primary picture with its boxes read, no pixels decoded. The
// context reads through input, so the object stays where it was made.
struct HeifFile {
  std::unique_ptr<heif_context, ContextFree> context{heif_context_alloc()};
  FileInput input;
  heif_reader reader{1, filePosition, readFile, seekFile, fileSize};
  Handle primary;

  HeifFile() = default;
  HeifFile(const HeifFile&) = delete;
  HeifFile& operator=(const HeifFile&) = delete;
};

// libheif's reason goes to the debug log.
bool failed(const heif_error& e, const std::string& name) {
  if (e.code == heif_error_Ok) return false;
  debugOutput(name + ": libheif error: " + (e.message ? e.message : "") + "\n");
  return true;
}

bool openPrimary(const ImageSource& source, const std::string& name, HeifFile& f) {
  if (!f.context) return false;
  // Sizes no photo has are refused while the boxes are read.
  heif_context_set_maximum_image_size_limit(f.context.get(), kHardImageSide);
  heif_error e{};
  if (source.isFile()) {
    f.input.file = &source.file->file();
    e = heif_context_read_from_reader(f.context.get(), &f.reader, &f.input, nullptr);
  } else {
    std::span<const unsigned char> bytes = source.bytes();
    e = heif_context_read_from_memory_without_copy(f.context.get(), bytes.data(), bytes.size(), nullptr);
  }
  if (failed(e, name)) return false;
  heif_image_handle* primary = nullptr;
  if (failed(heif_context_get_primary_image_handle(f.context.get(), &primary), name)) return false;
  f.primary.reset(primary);
  return true;
}

// The largest thumbnail that still has at least width x height pixels and
// is within the decoders' own size; none if no thumbnail is that large.
Handle largeThumbnail(const heif_image_handle* primary, std::uint64_t width, std::uint64_t height) {
  const int count = heif_image_handle_get_number_of_thumbnails(primary);
  if (count <= 0) return {};
  std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
  const int listed = heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
  Handle best;
  for (int i = 0; i < listed; ++i) {
    heif_image_handle* thumbnail = nullptr;
    if (heif_image_handle_get_thumbnail(primary, ids[static_cast<std::size_t>(i)], &thumbnail).code != heif_error_Ok)
      continue;
    Handle candidate(thumbnail);
    const auto w = static_cast<std::uint64_t>(std::max(0, heif_image_handle_get_width(thumbnail)));
    const auto h = static_cast<std::uint64_t>(std::max(0, heif_image_handle_get_height(thumbnail)));
    if (w < width || h < height || !withinImageLimits(w, h)) continue;
    if (!best || w > static_cast<std::uint64_t>(heif_image_handle_get_width(best.get()))) best = std::move(candidate);
  }
  return best;
}

// Which picture of the file to decode for a picture of size: the primary
// one, or for a smaller size a thumbnail at least that large; null when
// the primary is too large to decode at all.
const heif_image_handle* pictureToDecode(const HeifFile& f, const std::string& name, ImageSize size,
                                         Handle& thumbnail) {
  const auto width = static_cast<std::uint64_t>(std::max(0, heif_image_handle_get_width(f.primary.get())));
  const auto height = static_cast<std::uint64_t>(std::max(0, heif_image_handle_get_height(f.primary.get())));
  if (!withinHardLimits(width, height)) {
    debugOutput(name + ": libheif error: Image too large: larger than any photo\n");
    return nullptr;
  }
  if (size.width == width && size.height == height) return f.primary.get();
  thumbnail = largeThumbnail(f.primary.get(), size.width, size.height);
  if (thumbnail) return thumbnail.get();
  if (!withinImageLimits(width, height) && width * height > kHeifWholePixels) {
    debugOutput(name + ": libheif error: Image too large to decode scaled down\n");
    return nullptr;
  }
  return f.primary.get();
}

// Rows of red, green, blue (and alpha) samples, top row first.
struct TopDownRows {
  const std::uint8_t* data;
  std::size_t stride;  // bytes from one row to the next
  std::size_t width, height, channels;
};

// The mean of each source block that maps to an output pixel, as blue,
// green, red, alpha, into bottom-up rows of size (the source's own size:
// the pixels as they are).
void reduceToBgra(const TopDownRows& in, ImageSize size, PixelImage& image) {
  const std::size_t w = size.width, h = size.height, n = in.channels;
  image.pixels.resize(w * h * 4);
  std::vector<std::uint32_t> sums(w * 4);
  for (std::size_t oy = 0; oy < h; ++oy) {
    const std::size_t y0 = oy * in.height / h, y1 = std::max(y0 + 1, (oy + 1) * in.height / h);
    std::fill(sums.begin(), sums.end(), 0u);
    for (std::size_t y = y0; y < y1; ++y) {
      const std::uint8_t* row = in.data + y * in.stride;
      for (std::size_t ox = 0; ox < w; ++ox) {
        const std::size_t x0 = ox * in.width / w, x1 = std::max(x0 + 1, (ox + 1) * in.width / w);
        std::uint32_t* sum = &sums[ox * 4];
        for (const std::uint8_t* s = row + x0 * n; s < row + x1 * n; s += n) {
          sum[0] += s[2];
          sum[1] += s[1];
          sum[2] += s[0];
          sum[3] += n == 4 ? s[3] : 255u;
        }
      }
    }
    unsigned char* out = image.pixels.data() + (h - 1 - oy) * w * 4;
    for (std::size_t ox = 0; ox < w; ++ox) {
      const std::size_t x0 = ox * in.width / w, x1 = std::max(x0 + 1, (ox + 1) * in.width / w);
      const auto count = static_cast<std::uint32_t>((y1 - y0) * (x1 - x0));
      for (std::size_t c = 0; c < 4; ++c)
        out[ox * 4 + c] = static_cast<unsigned char>((sums[ox * 4 + c] + count / 2) / count);
    }
  }
  image.paletteCount = 0;
  image.headerBitsPerPixel = image.bitsPerPixel = 32;
  image.width = static_cast<std::int32_t>(w);
  image.height = static_cast<std::int32_t>(h);
  image.rowLength = static_cast<std::int32_t>(w * 4);
}

// The picture as 8-bit interleaved red, green, blue (and alpha), upright
// as the file says; none on a failure.
std::unique_ptr<heif_image, ImageRelease> decodeRgb(const heif_image_handle* handle, bool alpha,
                                                    const std::string& name) {
  std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
  if (!options) return {};
  options->ignore_transformations = 0;  // the file's rotation, mirroring and cropping applied
  options->convert_hdr_to_8bit = 1;
  heif_image* decoded = nullptr;
  const heif_error e = heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                                         alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                         options.get());
  std::unique_ptr<heif_image, ImageRelease> picture(decoded);
  if (failed(e, name)) picture.reset();
  return picture;
}

}  // namespace

bool buildDecodesHeif(PictureFormat format) {
  const bool hevc = heif_have_decoder_for_format(heif_compression_HEVC) != 0;
  const bool av1 = heif_have_decoder_for_format(heif_compression_AV1) != 0;
  switch (format) {
    case PictureFormat::Heic: return hevc;
    case PictureFormat::Avif: return av1;
    case PictureFormat::Heif: return hevc || av1;
    default: return false;
  }
}

std::int32_t probeHeif(const ImageSource& source, const std::string& name, std::int32_t& width,
                       std::int32_t& height, std::int32_t& bits) {
  HeifFile f;
  if (!openPrimary(source, name, f)) return kImageFailed;
  // The size as shown, after the file's rotation.
  width = heif_image_handle_get_width(f.primary.get());
  height = heif_image_handle_get_height(f.primary.get());
  bits = heif_image_handle_has_alpha_channel(f.primary.get()) ? 32 : 24;
  return width > 0 && height > 0 ? kImageOk : kImageFailed;
}

std::int32_t decodeHeifFrom(const ImageSource& source, const std::string& name, PixelImage& image,
                            const ImageBound& bound) {
  HeifFile f;
  if (!openPrimary(source, name, f)) return kImageFailed;
  const ImageSize size = fittedSize(static_cast<std::uint64_t>(std::max(0, heif_image_handle_get_width(f.primary.get()))),
                                    static_cast<std::uint64_t>(std::max(0, heif_image_handle_get_height(f.primary.get()))),
                                    bound);
  Handle thumbnail;
  const heif_image_handle* chosen = pictureToDecode(f, name, size, thumbnail);
  if (!chosen) return kImageFailed;
  const bool alpha = heif_image_handle_has_alpha_channel(chosen) != 0;
  std::unique_ptr<heif_image, ImageRelease> picture = decodeRgb(chosen, alpha, name);
  if (!picture) return kImageFailed;
  heif_image* decoded = picture.get();
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
  const int width = heif_image_get_width(decoded, heif_channel_interleaved);
  const int height = heif_image_get_height(decoded, heif_channel_interleaved);
  const int channels = alpha ? 4 : 3;
  if (!plane || width <= 0 || height <= 0 || stride < width * channels ||
      heif_image_get_bits_per_pixel_range(decoded, heif_channel_interleaved) != 8) {
    debugOutput(name + ": libheif error: Unexpected decoded layout\n");
    return kImageFailed;
  }
  // The coded picture may claim another size than the header that was
  // checked; cropping may make it smaller, nothing may make it larger.
  if (width > heif_image_handle_get_width(chosen) || height > heif_image_handle_get_height(chosen)) {
    debugOutput(name + ": libheif error: Image larger than its header says\n");
    return kImageFailed;
  }
  // The decoded picture (a thumbnail's, or one whose cropping libheif
  // applied) sets the size within the bound.
  const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  reduceToBgra(TopDownRows{plane, static_cast<std::size_t>(stride), w, h, static_cast<std::size_t>(channels)},
               fittedSize(w, h, bound), image);
  return kImageOk;
}

}  // namespace wavenel
