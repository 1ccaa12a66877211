#include "flagpack/pack_raster.h"

#include <librsvg/rsvg.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace wavenel::pack {
namespace {

struct HandleDeleter {
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Handle = std::unique_ptr<RsvgHandle, HandleDeleter>;

std::string takeError(GError* error) {
  std::string text = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

Handle openSvg(const std::string& svg) {
  GError* error = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (!h) throw std::runtime_error("SVG not readable: " + takeError(error));
  rsvg_handle_set_dpi(h, 96.0);
  return Handle(h);
}

SvgSize sizeOf(RsvgHandle* h) {
  SvgSize size;
  if (rsvg_handle_get_intrinsic_size_in_pixels(h, &size.width, &size.height) && size.width > 0 && size.height > 0)
    return size;
  gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
  RsvgLength width{}, height{};
  RsvgRectangle box{};
  rsvg_handle_get_intrinsic_dimensions(h, &hasWidth, &width, &hasHeight, &height, &hasViewBox, &box);
  if (!hasViewBox || box.width <= 0 || box.height <= 0)
    throw std::runtime_error("SVG has neither a size nor a viewBox");
  return {box.width, box.height};
}

// Cairo's premultiplied native-endian ARGB to straight RGBA.
Image fromSurface(cairo_surface_t* surface, int width, int height) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  Image image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t p;
      std::memcpy(&p, data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, 4);
      std::uint8_t a = static_cast<std::uint8_t>(p >> 24);
      std::uint8_t* out = image.at(x, y);
      for (int c = 0; c < 3; ++c) {
        unsigned v = (p >> (16 - 8 * c)) & 0xFF;
        out[c] = static_cast<std::uint8_t>(a ? std::min(255u, (v * 255 + a / 2) / a) : 0);
      }
      out[3] = a;
    }
  }
  return image;
}

}  // namespace

bool Image::opaque() const {
  for (std::size_t i = 3; i < rgba.size(); i += 4)
    if (rgba[i] != 255) return false;
  return true;
}

SvgSize svgSize(const std::string& svg) { return sizeOf(openSvg(svg).get()); }

Image renderSvg(const std::string& svg, int width, int height) {
  Handle h = openSvg(svg);
  SvgSize size = sizeOf(h.get());
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
  // Scaled separately on each axis so that rounding the pixel size never
  // leaves a transparent seam at an edge.
  cairo_scale(cr.get(), width / size.width, height / size.height);
  RsvgRectangle viewport{0, 0, size.width, size.height};
  GError* error = nullptr;
  if (!rsvg_handle_render_document(h.get(), cr.get(), &viewport, &error))
    throw std::runtime_error("SVG not drawable: " + takeError(error));
  return fromSurface(surface.get(), width, height);
}

void fitSize(const SvgSize& size, int longSide, int& width, int& height) {
  if (size.width >= size.height) {
    width = longSide;
    height = std::max(1, static_cast<int>(std::lround(longSide * size.height / size.width)));
  } else {
    height = longSide;
    width = std::max(1, static_cast<int>(std::lround(longSide * size.width / size.height)));
  }
}

void blit(Image& target, const Image& source, int x0, int y0) {
  for (int y = 0; y < source.height; ++y) {
    for (int x = 0; x < source.width; ++x) {
      int tx = x0 + x, ty = y0 + y;
      if (tx < 0 || ty < 0 || tx >= target.width || ty >= target.height) continue;
      const std::uint8_t* s = source.at(x, y);
      std::uint8_t* t = target.at(tx, ty);
      // Straight-alpha "over": out = s·a + t·ta·(1 − a), normalised by the new alpha.
      double sa = s[3] / 255.0, ta = t[3] / 255.0;
      double oa = sa + ta * (1 - sa);
      for (int c = 0; c < 3; ++c) {
        double v = oa > 0 ? (s[c] * sa + t[c] * ta * (1 - sa)) / oa : 0;
        t[c] = static_cast<std::uint8_t>(std::lround(v));
      }
      t[3] = static_cast<std::uint8_t>(std::lround(oa * 255));
    }
  }
}

namespace {

void outline(Image& flag) {
  const Image edge{1, 1, {0, 0, 0, 72}};
  for (int x = 0; x < flag.width; ++x) {
    blit(flag, edge, x, 0);
    if (flag.height > 1) blit(flag, edge, x, flag.height - 1);
  }
  for (int y = 1; y + 1 < flag.height; ++y) {
    blit(flag, edge, 0, y);
    if (flag.width > 1) blit(flag, edge, flag.width - 1, y);
  }
}

}  // namespace

Image renderIcon(const std::string& svg, int box) {
  int width = 0, height = 0;
  fitSize(svgSize(svg), box, width, height);
  Image flag = renderSvg(svg, width, height);
  if (flag.opaque()) outline(flag);
  Image icon{box, box, std::vector<std::uint8_t>(static_cast<std::size_t>(box) * box * 4, 0)};
  blit(icon, flag, (box - width) / 2, (box - height) / 2);
  return icon;
}

namespace {

void appendToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Writes rows with libpng's own error jump; only plain values live across
// the setjmp. Trying three row filters (None, Sub, Up) instead of libpng's
// five encodes flat-coloured flags about twice as fast and no larger.
bool writePng(Bytes& out, const std::uint8_t* pixels, int width, int height, int channels) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, appendToBytes, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP);
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * channels);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

Bytes encodePng(const Image& image) {
  bool opaque = image.opaque();
  std::vector<std::uint8_t> rgb;
  const std::uint8_t* pixels = image.rgba.data();
  if (opaque) {
    rgb.reserve(image.rgba.size() / 4 * 3);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) rgb.insert(rgb.end(), &image.rgba[i], &image.rgba[i + 3]);
    pixels = rgb.data();
  }
  Bytes out;
  if (!writePng(out, pixels, image.width, image.height, opaque ? 3 : 4)) throw std::runtime_error("PNG not writable");
  return out;
}

Image decodePng(const Bytes& png) {
  png_image info{};
  info.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&info, png.data(), png.size()))
    throw std::runtime_error(std::string("PNG not readable: ") + info.message);
  info.format = PNG_FORMAT_RGBA;
  Image image{static_cast<int>(info.width), static_cast<int>(info.height),
              std::vector<std::uint8_t>(PNG_IMAGE_SIZE(info))};
  if (!png_image_finish_read(&info, nullptr, image.rgba.data(), 0, nullptr)) {
    png_image_free(&info);
    throw std::runtime_error(std::string("PNG not readable: ") + info.message);
  }
  return image;
}

}  // namespace wavenel::pack
