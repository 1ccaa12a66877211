// JPEG decoding and probing on libjpeg (the version 62 interface).

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include "platform/debug_output.h"
#include "platform/status.h"
#include "image/image_backend.h"
#include "image/image_decoders.h"
#include "image/image_orientation.h"
#include "image/image_source.h"

namespace wavenel {
namespace {

constexpr std::size_t kFileChunk = 4096;  // bytes per read from a loose file
// A progressive file can hold any number of scans; past this many it is
// treated as hostile rather than decoded for minutes.
constexpr int kMaxScans = 1000;
// libjpeg's own working memory. A progressive file needs its whole
// picture's coefficients at full size whatever the output size (16
// megapixels of 4:2:0 take 48 MB); one that needs more is refused rather
// than costing more than the flag it would make.
constexpr long kMaxLibraryMemory = 48L << 20;
constexpr unsigned kLargestMarker = 0xFFFF;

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

  // Grey, CMYK and YCCK files: 8 bits per pixel in the photo's title.
  bool eightBit() const { return cinfo.jpeg_color_space != JCS_YCbCr && cinfo.jpeg_color_space != JCS_RGB; }
  // The camera's orientation, from the first APP1 segment that has one.
  int orientation() const {
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
      if (m->marker != JPEG_APP0 + 1) continue;
      const int found = exifOrientation({m->data, m->data_length});
      if (found != kUpright) return found;
    }
    return kUpright;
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
  jpeg_save_markers(&d.cinfo, JPEG_APP0 + 1, kLargestMarker);
  if (jpeg_read_header(&d.cinfo, TRUE) != JPEG_HEADER_OK) return false;
  // Colour and grey come out blue first; CMYK and YCCK as CMYK, converted here.
  if (d.cinfo.out_color_space == JCS_RGB || d.cinfo.out_color_space == JCS_GRAYSCALE)
    d.cinfo.out_color_space = JCS_EXT_BGR;
  jpeg_calc_output_dimensions(&d.cinfo);
  return true;
}

std::int32_t probeSteps(JpegDecoder& d) {
  if (setjmp(d.errors.jump)) return kImageFailed;
  return startHeader(d) ? kImageOk : kImageFailed;
}

std::string sizeText(const std::string& name, JDIMENSION width, JDIMENSION height) {
  return name + ": " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// The smallest of libjpeg's DCT scales M/8 at which the picture still
// covers the size it is reduced to, so that the rows read are as few as
// the caller's bound allows. Only called under setjmp.
void scaleFor(jpeg_decompress_struct& c, ImageSize size, const std::string& name) {
  const JDIMENSION width = c.image_width, height = c.image_height;
  c.scale_denom = 8;
  c.scale_num = 1;
  // A picture kept at its own size is decoded unscaled.
  if (size.width == width && size.height == height) c.scale_num = 8;
  for (; c.scale_num < 8; ++c.scale_num) {
    jpeg_calc_output_dimensions(&c);
    if (c.output_width >= size.width && c.output_height >= size.height) break;
  }
  jpeg_calc_output_dimensions(&c);
  if (c.scale_num < 8)
    debugOutput(sizeText(name, width, height) + ", decoded at " + std::to_string(c.scale_num) + "/8\n");
}

// CMYK (and YCCK, which libjpeg gives as CMYK) as blue, green, red: each
// channel keeps what its ink and the black both leave. Files with the
// Adobe marker store the inks inverted (255 meaning no ink).
void cmykToBgr(const JSAMPLE* cmyk, unsigned char* bgr, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    auto left = [&](int i) { return inverted ? int{cmyk[i]} : 255 - int{cmyk[i]}; };
    const int k = left(3);
    for (int ink = 0; ink < 3; ++ink) bgr[2 - ink] = static_cast<unsigned char>((left(ink) * k + 127) / 255);
  }
}

// Reads every row through the reducer: one file row at a time is held
// besides the reduced picture.
void readRows(JpegDecoder& d, PixelBuffer& row, PixelBuffer& colour, std::optional<RowReducer>& reducer) {
  jpeg_decompress_struct& c = d.cinfo;
  const bool cmyk = c.out_color_space == JCS_CMYK;
  while (c.output_scanline < c.output_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&c, rows, 1);
    if (cmyk) cmykToBgr(row.data(), colour.data(), c.output_width, c.saw_Adobe_marker);
    reducer->addRow(cmyk ? colour.data() : row.data());
  }
}

std::int32_t decodeSteps(JpegDecoder& d, const std::string& name, const ImageBound& bound, PixelBuffer& row,
                         PixelBuffer& colour, std::optional<RowReducer>& reducer, int& orientation,
                         PixelImage& image) {
  if (setjmp(d.errors.jump)) return kImageFailed;
  if (!startHeader(d)) return kImageFailed;
  jpeg_decompress_struct& c = d.cinfo;
  if (!withinHardLimits(c.image_width, c.image_height)) {
    debugOutput(sizeText(name, c.image_width, c.image_height) + " is larger than any photo: JPEG image too large\n");
    return kImageFailed;
  }
  // Read now: the saved markers go with the picture's memory at the finish.
  orientation = d.orientation();
  const ImageSize size = fittedSize(c.image_width, c.image_height, storedBound(bound, orientation));
  scaleFor(c, size, name);
  const bool cmyk = c.out_color_space == JCS_CMYK;
  if (c.output_components != (cmyk ? 4 : 3)) return kImageFailed;  // rows would not hold the pixels
  jpeg_start_decompress(&c);
  row.resize(std::size_t{c.output_width} * static_cast<std::size_t>(c.output_components));
  if (cmyk) colour.resize(std::size_t{c.output_width} * 3);
  image.paletteCount = 0;
  reducer.emplace(c.output_width, c.output_height, 3, size, image);
  readRows(d, row, colour, reducer);
  jpeg_finish_decompress(&c);
  return kImageOk;
}

}  // namespace

std::int32_t decodeJpegFrom(const ImageSource& source, const std::string& name, PixelImage& image,
                            const ImageBound& bound) {
  JpegDecoder decoder(source);
  PixelBuffer row, colour;
  std::optional<RowReducer> reducer;
  int orientation = kUpright;
  const std::int32_t result = decodeSteps(decoder, name, bound, row, colour, reducer, orientation, image);
  if (result == kImageOk) applyOrientation(image, orientation);
  return result;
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
  // The size the photo is seen at, upright.
  const bool sideways = result == kImageOk && turnsSideways(decoder.orientation());
  width = static_cast<std::int32_t>(sideways ? c.output_height : c.output_width);
  height = static_cast<std::int32_t>(sideways ? c.output_width : c.output_height);
  bits = result == kImageOk && decoder.eightBit() ? 8 : 24;
  return result;
}

}  // namespace wavenel
