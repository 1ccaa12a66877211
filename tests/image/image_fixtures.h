#pragma once
// Small PNG and JPEG pictures encoded in the test with libpng and libjpeg,
// and hand-made PNG chunks for headers no encoder would write.

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace wavenel::test {

using ImageBytes = std::vector<unsigned char>;

struct PngPicture {
  int width = 0;
  int height = 0;
  int colorType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<png_color> palette;  // colour type 3
  // Rows top-down, packed as the file stores them (RGB order, 16-bit samples big-endian).
  std::vector<ImageBytes> rows;
  ImageBytes exif;  // an eXIf chunk's TIFF block, before the picture data
};

inline void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<ImageBytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

inline void noFlush(png_structp) {}

// The encoded picture; empty if libpng refused it.
inline ImageBytes encodePng(const PngPicture& p) {
  ImageBytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows;
  for (const ImageBytes& r : p.rows) rows.push_back(const_cast<png_bytep>(r.data()));
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, appendBytes, noFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), p.bitDepth,
               p.colorType, p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!p.palette.empty())
    png_set_PLTE(png, info, p.palette.data(), static_cast<int>(p.palette.size()));
  if (!p.exif.empty())
    png_set_eXIf_1(png, info, static_cast<png_uint_32>(p.exif.size()), const_cast<png_bytep>(p.exif.data()));
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Packs indices of bits each (1, 2, 4, 8), most significant first.
inline ImageBytes packRow(const std::vector<int>& indices, int bits) {
  ImageBytes row((indices.size() * static_cast<std::size_t>(bits) + 7) / 8, 0);
  for (std::size_t x = 0; x < indices.size(); ++x) {
    std::size_t bit = x * static_cast<std::size_t>(bits);
    row[bit / 8] = static_cast<unsigned char>(row[bit / 8] | indices[x] << (8 - bits - static_cast<int>(bit % 8)));
  }
  return row;
}

struct JpegPicture {
  int width = 0;
  int height = 0;
  int components = 3;            // 1 grey, 3 RGB, 4 CMYK
  J_COLOR_SPACE space = JCS_RGB;
  int quality = 100;
  bool progressive = false;
  ImageBytes samples;            // rows top-down, components per pixel
  J_COLOR_SPACE stored = JCS_UNKNOWN;  // the file's colour space (JCS_YCCK); libjpeg's choice if unknown
  bool subsampled = false;       // colour at half resolution, as cameras store it; else every component whole
  ImageBytes app1;               // an APP1 segment (Exif) written after the header
};

// Rows come from row(y, line), top row first, so that a huge picture is
// never held whole; p.samples is not read.
template <class Row>
ImageBytes encodeJpegRows(const JpegPicture& p, Row row) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(p.width);
  c.image_height = static_cast<JDIMENSION>(p.height);
  c.input_components = p.components;
  c.in_color_space = p.space;
  jpeg_set_defaults(&c);
  if (p.stored != JCS_UNKNOWN) jpeg_set_colorspace(&c, p.stored);
  jpeg_set_quality(&c, p.quality, TRUE);
  if (!p.subsampled)
    for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  if (p.progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  if (!p.app1.empty()) jpeg_write_marker(&c, JPEG_APP0 + 1, p.app1.data(), static_cast<unsigned>(p.app1.size()));
  ImageBytes line;
  while (c.next_scanline < c.image_height) {
    row(static_cast<int>(c.next_scanline), line);
    JSAMPROW r = line.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  ImageBytes out(buffer, buffer + size);
  jpeg_destroy_compress(&c);
  std::free(buffer);
  return out;
}

inline ImageBytes encodeJpeg(const JpegPicture& p) {
  const std::size_t stride = static_cast<std::size_t>(p.width * p.components);
  return encodeJpegRows(p, [&](int y, ImageBytes& line) {
    const auto from = p.samples.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * stride);
    line.assign(from, from + static_cast<std::ptrdiff_t>(stride));
  });
}

// A picture of one colour (components bytes).
inline JpegPicture solidJpeg(int width, int height, const ImageBytes& colour, J_COLOR_SPACE space) {
  JpegPicture p{width, height, static_cast<int>(colour.size()), space};
  for (int i = 0; i < width * height; ++i) p.samples.insert(p.samples.end(), colour.begin(), colour.end());
  return p;
}

// PNG chunks written by hand, for headers libpng would not write.
inline std::uint32_t crc32Of(const ImageBytes& bytes, std::size_t from) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    crc ^= bytes[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline void putBig32(ImageBytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

inline void appendChunk(ImageBytes& png, const std::string& tag, const ImageBytes& data) {
  putBig32(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), tag.begin(), tag.end());
  png.insert(png.end(), data.begin(), data.end());
  putBig32(png, crc32Of(png, start));
}

// Signature, IHDR claiming width x height 8-bit RGB, a short IDAT and IEND.
inline ImageBytes pngClaiming(std::uint32_t width, std::uint32_t height) {
  ImageBytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ImageBytes ihdr;
  putBig32(ihdr, width);
  putBig32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  appendChunk(png, "IHDR", ihdr);
  appendChunk(png, "IDAT", {0x78, 0x9C, 0x03, 0x00});
  appendChunk(png, "IEND", {});
  return png;
}

// The JPEG with its frame header's size replaced (height, width in pixels).
inline ImageBytes jpegClaiming(ImageBytes jpeg, std::uint16_t width, std::uint16_t height) {
  for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      jpeg[i + 5] = static_cast<unsigned char>(height >> 8);
      jpeg[i + 6] = static_cast<unsigned char>(height);
      jpeg[i + 7] = static_cast<unsigned char>(width >> 8);
      jpeg[i + 8] = static_cast<unsigned char>(width);
      break;
    }
  }
  return jpeg;
}

}  // namespace wavenel::test
