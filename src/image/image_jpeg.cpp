// JPEG decoding and probing on libjpeg (the version 62 interface).

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include "platform/debug_output.h"
#include "platform/status.h"
#include "image/image_backend.h"
#include "image/image_decoders.h"
#include "image/image_source.h"

namespace wavenel {
namespace {

constexpr std::size_t kFileChunk = 4096;  // bytes per read from a loose file
// A progressive file can hold any number of scans; past this many it is
// treated as hostile rather than decoded for minutes.
constexpr int kMaxScans = 1000;
// libjpeg's own working memory (the whole-image coefficient buffers of a
// progressive file): a 64-megapixel 4:4:4 picture needs about 384 MB.
constexpr long kMaxLibraryMemory = 512L << 20;

struct JpegErrors {
  jpeg_error_mgr pub;  // first, so the library's pointer is ours
  std::jmp_buf jump;
};

struct JpegSource {
  jpeg_source_mgr pub;  // first, so the library's pointer is ours
  const ImageSource* source;
  bool started;  // a first read gave bytes
  bool ended;    // the data ran out: the buffer holds the inserted end marker
  JOCTET buffer[kFileChunk];
};

// Every message libjpeg emits (by its standard rules) goes to the debug log.
void sendMessage(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  cinfo->err->format_message(cinfo, text);
  debugOutput(text);
  debugOutput("\n");
}

// A fatal error: the message, then back to the decode, which fails.
[[noreturn]] void leave(j_common_ptr cinfo) {
  cinfo->err->output_message(cinfo);
  std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}

void countScans(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number <= kMaxScans) return;
  debugOutput("JPEG file has too many scans\n");
  std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

// Memory: the block was the only buffer. File: the next 4096 bytes. At
// the end an end-of-image marker and a warning; an empty file is fatal.
boolean fillBuffer(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
  std::size_t n = 0;
  if (src->source->isFile() && !src->ended)
    n = src->source->file->read(src->buffer, src->started ? kFileChunk : FileReader::kFirstRead);
  if (n == 0) {
    if (!src->started) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->ended = true;
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    n = 2;
  }
  src->started = true;
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = n;
  return TRUE;
}

// Past the end of the data only the inserted end marker is left: a skip
// stops at it instead of refilling it two bytes at a time (a marker can
// claim 64 KB, and a file can hold thousands of them).
void skipData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
  while (count > static_cast<long>(src->pub.bytes_in_buffer)) {
    count -= static_cast<long>(src->pub.bytes_in_buffer);
    src->pub.fill_input_buffer(cinfo);
    if (src->ended) return;
  }
  src->pub.next_input_byte += count;
  src->pub.bytes_in_buffer -= static_cast<std::size_t>(count);
}

// A decompressor with its error manager, data source and progress hook,
// destroyed with the object.
struct JpegDecoder {
  jpeg_decompress_struct cinfo{};
  JpegErrors errors{};
  JpegSource source{};
  jpeg_progress_mgr progress{};
  bool created = false;

  explicit JpegDecoder(const ImageSource& image) {
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = leave;
    errors.pub.output_message = sendMessage;
    source.source = &image;
    source.pub.init_source = initSource;
    source.pub.fill_input_buffer = fillBuffer;
    source.pub.skip_input_data = skipData;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = termSource;
    if (!image.isFile()) {
      std::span<const unsigned char> bytes = image.bytes();
      source.pub.next_input_byte = bytes.data();
      source.pub.bytes_in_buffer = bytes.size();
      source.started = true;
    }
    progress.progress_monitor = countScans;
  }
  ~JpegDecoder() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  bool quantized() const {
    return cinfo.out_color_space == JCS_GRAYSCALE || cinfo.out_color_space == JCS_CMYK;
  }
};

// The functions that call libjpeg hold no objects with destructors, so
// that the error manager's jump back skips nothing that needs cleaning up;
// everything they allocate lives in the caller's objects.

// Creates the decompressor, reads the header and computes the output
// dimensions with blue-first colour output. Only called under setjmp.
bool startHeader(JpegDecoder& d) {
  d.created = true;
  jpeg_create_decompress(&d.cinfo);
  d.cinfo.mem->max_memory_to_use = kMaxLibraryMemory;
  d.cinfo.src = &d.source.pub;
  d.cinfo.progress = &d.progress;
  if (jpeg_read_header(&d.cinfo, TRUE) != JPEG_HEADER_OK) return false;
  if (d.cinfo.out_color_space == JCS_RGB) d.cinfo.out_color_space = JCS_EXT_BGR;
  jpeg_calc_output_dimensions(&d.cinfo);
  return true;
}

std::int32_t probeSteps(JpegDecoder& d) {
  if (setjmp(d.errors.jump)) return kImageFailed;
  return startHeader(d) ? kImageOk : kImageFailed;
}

void fillColourMap(const jpeg_decompress_struct& c, PixelImage& image) {
  image.paletteCount = c.actual_number_of_colors;
  JSAMPARRAY map = c.colormap;
  for (int i = 0; i < image.paletteCount && i < 256; ++i) {
    PaletteEntry& e = image.palette[static_cast<std::size_t>(i)];
    if (c.out_color_space == JCS_GRAYSCALE) {
      e = {map[0][i], map[0][i], map[0][i], 0};
    } else if (c.out_color_space == JCS_CMYK) {
      // Inverted (Adobe) CMYK, 255 meaning no ink: a channel keeps what
      // the black and its own ink both leave.
      auto mix = [&](int ink) { return static_cast<std::uint8_t>(std::max(0, map[3][i] + map[ink][i] - 255)); };
      e = {mix(2), mix(1), mix(0), 0};
    } else {
      e = {map[0][i], map[1][i], map[2][i], 0};
    }
  }
}

std::string sizeText(const std::string& name, JDIMENSION width, JDIMENSION height) {
  return name + ": " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// A picture beyond the decoders' own size is decoded by libjpeg's DCT
// scaling (M/8, the largest M that fits), so that no full-size buffer is
// ever made. Only called under setjmp.
bool scaleToFit(jpeg_decompress_struct& c, const std::string& name) {
  const JDIMENSION width = c.output_width, height = c.output_height;
  c.scale_denom = 8;
  for (c.scale_num = 7; c.scale_num >= 1; --c.scale_num) {
    jpeg_calc_output_dimensions(&c);
    if (withinScaledLimits(c.output_width, c.output_height)) {
      debugOutput(sizeText(name, width, height) + ", decoded at " + std::to_string(c.scale_num) + "/8\n");
      return true;
    }
  }
  return false;
}

std::int32_t decodeSteps(JpegDecoder& d, const std::string& name, PixelImage& image) {
  if (setjmp(d.errors.jump)) return kImageFailed;
  if (!startHeader(d)) return kImageFailed;
  jpeg_decompress_struct& c = d.cinfo;
  if (!withinHardLimits(c.output_width, c.output_height) ||
      (!withinImageLimits(c.output_width, c.output_height) && !scaleToFit(c, name))) {
    debugOutput(sizeText(name, c.image_width, c.image_height) + " is larger than any photo: JPEG image too large\n");
    return kImageFailed;
  }
  const bool quantize = d.quantized();
  if (quantize) c.quantize_colors = TRUE;  // 256 colours, Floyd-Steinberg
  else if (c.output_components != 3) return kImageFailed;  // rows would not hold 24-bit pixels
  image.paletteCount = quantize ? 256 : 0;
  jpeg_start_decompress(&c);
  const std::size_t rowBytes = std::size_t{c.output_width} * static_cast<std::size_t>(c.output_components);
  const std::size_t rowLength = alignRow(rowBytes);
  image.pixels.resize(rowLength * c.output_height);
  while (c.output_scanline < c.output_height) {
    JSAMPROW row = image.pixels.data() + (c.output_height - 1 - c.output_scanline) * rowLength;
    std::memset(row + rowBytes, 0, rowLength - rowBytes);  // padding
    jpeg_read_scanlines(&c, &row, 1);
  }
  if (quantize) fillColourMap(c, image);
  jpeg_finish_decompress(&c);
  image.width = static_cast<std::int32_t>(c.output_width);
  image.height = static_cast<std::int32_t>(c.output_height);
  image.rowLength = static_cast<std::int32_t>(rowLength);
  image.headerBitsPerPixel = image.bitsPerPixel = image.paletteCount != 0 ? 8 : 24;
  return kImageOk;
}

bool hasDot(const std::string& name) { return name.find('.') != std::string::npos; }

}  // namespace

std::int32_t decodeJpegFrom(const ImageSource& source, const std::string& name, PixelImage& image,
                            const ImageBound& bound) {
  JpegDecoder decoder(source);
  const std::int32_t result = decodeSteps(decoder, name, image);
  if (result == kImageOk) reduceToFit(image, bound);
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
  // The output values come from the header; decompression is not started,
  // so a progressive file is not read (or buffered) in full.
  JpegDecoder decoder(source);
  std::int32_t result = probeSteps(decoder);
  const jpeg_decompress_struct& c = decoder.cinfo;
  width = static_cast<std::int32_t>(c.output_width);
  height = static_cast<std::int32_t>(c.output_height);
  bits = (decoder.quantized() || c.output_components == 1) ? 8 : 24;
  return result;
}

}  // namespace wavenel
