#pragma once
// Photos as phones and browsers save them, encoded in the test with the
// real encoders: HEIC (x265) and AVIF (aom) through libheif, WebP through
// libwebp. Pictures are given upright, top row first, as red, green, blue.

#include <libheif/heif.h>
#include <webp/encode.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace wavenel::test {

using PhotoBytes = std::vector<unsigned char>;

struct RgbPixel {
  std::uint8_t r = 0, g = 0, b = 0;
};

// width x height pixels of colour(x, y), top row first.
struct RgbPicture {
  int width = 0, height = 0;
  std::vector<RgbPixel> pixels;

  RgbPicture(int w, int h, const std::function<RgbPixel(int x, int y)>& colour) : width(w), height(h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels.push_back(colour(x, y));
  }
  RgbPixel at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

  // The picture turned a quarter anticlockwise: what a camera held on its
  // side stores, to be turned a quarter clockwise when shown.
  RgbPicture turnedAnticlockwise() const {
    return RgbPicture(height, width, [this](int x, int y) { return at(width - 1 - y, x); });
  }
};

// How the file says its stored picture is to be shown (EXIF's numbering).
enum class Orientation { Upright = 1, TurnClockwise = 6 };

inline heif_error writeToVector(heif_context*, const void* data, std::size_t size, void* user) {
  auto* out = static_cast<PhotoBytes*>(user);
  const auto* bytes = static_cast<const unsigned char*>(data);
  out->insert(out->end(), bytes, bytes + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// The picture as a libheif image of 8-bit samples (alpha rising from the
// left edge to the right when asked for); null on a failure.
inline heif_image* heifImage(const RgbPicture& picture, bool alpha) {
  heif_image* image = nullptr;
  if (heif_image_create(picture.width, picture.height, heif_colorspace_RGB,
                        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &image)
              .code != heif_error_Ok)
    return nullptr;
  if (heif_image_add_plane(image, heif_channel_interleaved, picture.width, picture.height, 8).code != heif_error_Ok) {
    heif_image_release(image);
    return nullptr;
  }
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  const int channels = alpha ? 4 : 3;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      std::uint8_t* p = plane + y * stride + x * channels;
      const RgbPixel c = picture.at(x, y);
      p[0] = c.r, p[1] = c.g, p[2] = c.b;
      if (alpha) p[3] = static_cast<std::uint8_t>(x * 255 / std::max(1, picture.width - 1));
    }
  return image;
}

// The stored picture as a HEIF file of HEVC or AV1 pictures with irot
// boxes for the orientation, and optionally a thumbnail of another
// picture (of the same size) fitted into thumbnailSide pixels; empty when
// the encoder is missing or fails.
inline PhotoBytes encodeHeif(const RgbPicture& stored, heif_compression_format codec,
                             Orientation orientation = Orientation::Upright, bool alpha = false,
                             const RgbPicture* thumbnail = nullptr, int thumbnailSide = 0) {
  PhotoBytes out;
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_image* image = heifImage(stored, alpha);
  heif_image* small = thumbnail ? heifImage(*thumbnail, alpha) : nullptr;
  heif_image_handle* handle = nullptr;
  heif_encoding_options* options = heif_encoding_options_alloc();
  options->image_orientation = static_cast<heif_orientation>(orientation);
  heif_writer writer{1, writeToVector};
  if (image && (!thumbnail || small) &&
      heif_context_get_encoder_for_format(context, codec, &encoder).code == heif_error_Ok) {
    heif_encoder_set_lossy_quality(encoder, 95);
    bool ok = heif_context_encode_image(context, image, encoder, options, &handle).code == heif_error_Ok;
    if (ok && small)
      ok = heif_context_encode_thumbnail(context, small, handle, encoder, options, thumbnailSide, nullptr).code ==
           heif_error_Ok;
    if (ok) heif_context_write(context, &writer, &out);
  }
  heif_encoding_options_free(options);
  if (handle) heif_image_handle_release(handle);
  if (small) heif_image_release(small);
  if (image) heif_image_release(image);
  if (encoder) heif_encoder_release(encoder);
  heif_context_free(context);
  return out;
}

// The picture as a WebP file, lossless or lossy; empty on a failure.
inline PhotoBytes encodeWebp(const RgbPicture& picture, bool lossless, bool alpha = false) {
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const RgbPixel c = picture.at(x, y);
      rgba.insert(rgba.end(), {c.r, c.g, c.b, static_cast<std::uint8_t>(alpha ? x * 255 / std::max(1, picture.width - 1) : 255)});
    }
  std::uint8_t* data = nullptr;
  const std::size_t size =
      lossless ? WebPEncodeLosslessRGBA(rgba.data(), picture.width, picture.height, picture.width * 4, &data)
               : WebPEncodeRGBA(rgba.data(), picture.width, picture.height, picture.width * 4, 95, &data);
  PhotoBytes out(data, data + size);
  WebPFree(data);
  return out;
}

}  // namespace wavenel::test
