/*
 * Turns float canvases into PNG and DDS files and decodes DDS files back into canvases. Both
 * writers go through toBytes for 8-bit channels; the PNG path then drops alpha or builds a palette
 * where the kind asks for it and hands packed rows to libpng. The DDS path encodes a chain of ever
 * smaller levels, compressed by squish or as plain 32-bit pixels, behind a 128-byte header. The
 * reader relies on the same header offsets and byte order, so both sides must change together.
 */
#include "assetgen/image_io.h"

#include <png.h>
#include <squish.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace assetgen {
namespace {

// Clamping comes first so that the rounded value fits a byte; 0.5 gives 127.5, which lround takes
// up to 128.
std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f)); }

// ---- palette quantisation: median cut, then error diffusion -------------

struct Box {
  std::vector<std::array<int, 3>> colours;
  // Returns the channel with the widest gap between its smallest and largest value and leaves that
  // gap in range. The box must not be empty, since both extremes are dereferenced. On a tie the
  // lower channel wins.
  int longestAxis(int& range) const {
    int best = 0;
    range = -1;
    for (int c = 0; c < 3; ++c) {
      auto [lo, hi] = std::minmax_element(colours.begin(), colours.end(),
                                          [c](const auto& a, const auto& b) { return a[c] < b[c]; });
      if ((*hi)[c] - (*lo)[c] > range) range = (*hi)[c] - (*lo)[c], best = c;
    }
    return best;
  }
};

// Repeated pixels are kept, so medians and averages lean toward the colours that cover the most
// area. The result holds fewer than count entries when the picture runs out of distinct colours to
// split.
std::vector<std::array<int, 3>> medianCut(const std::vector<std::uint8_t>& rgb, std::size_t count) {
  std::vector<Box> boxes(1);
  for (std::size_t i = 0; i < rgb.size(); i += 3) boxes[0].colours.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
  while (boxes.size() < count) {
    // Split the box with the widest spread (weighted by its population).
    std::size_t pick = 0;
    long best = -1;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      int range = 0;
      boxes[i].longestAxis(range);
      // The root damps the weight of the population: a range of 40 over 100 pixels scores 400 and
      // beats a range of 90 over 16 pixels, which scores 360.
      long score = static_cast<long>(range) * static_cast<long>(std::sqrt(boxes[i].colours.size()));
      if (boxes[i].colours.size() > 1 && score > best) best = score, pick = i;
    }
    // At 0 or -1 each box is down to one pixel or one colour, so another split would only add
    // duplicate entries.
    if (best <= 0) break;
    int range = 0;
    int axis = boxes[pick].longestAxis(range);
    auto& cs = boxes[pick].colours;
    std::stable_sort(cs.begin(), cs.end(), [axis](const auto& a, const auto& b) { return a[axis] < b[axis]; });
    Box upper;
    // Of 5 colours 2 stay and 3 move. The chosen box has at least two, so neither half is empty,
    // which the division by n below relies on.
    upper.colours.assign(cs.begin() + static_cast<long>(cs.size() / 2), cs.end());
    cs.resize(cs.size() / 2);
    // This may reallocate boxes, so cs must not be used after it.
    boxes.push_back(std::move(upper));
  }
  std::vector<std::array<int, 3>> palette;
  for (const Box& b : boxes) {
    std::array<long, 3> sum{};
    for (const auto& c : b.colours) sum[0] += c[0], sum[1] += c[1], sum[2] += c[2];
    long n = static_cast<long>(b.colours.size());
    palette.push_back({static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n), static_cast<int>(sum[2] / n)});
  }
  return palette;
}

// Starts from the unrounded canvas and alters a working copy as it scans, since each pixel has to
// be matched with the errors its earlier neighbours passed on. An index is stored in one byte, so
// the palette may hold at most 256 entries.
std::vector<std::uint8_t> mapToPalette(const Canvas& canvas, const std::vector<std::array<int, 3>>& palette) {
  std::vector<std::array<float, 3>> work(canvas.pixels.size());
  for (std::size_t i = 0; i < work.size(); ++i)
    work[i] = {canvas.pixels[i].r * 255, canvas.pixels[i].g * 255, canvas.pixels[i].b * 255};
  std::vector<std::uint8_t> indices(work.size());
  auto spread = [&](int x, int y, const std::array<float, 3>& err, float weight) {
    // Errors travel only right or down, so y needs no lower check; a share that would cross the
    // border is dropped.
    if (x < 0 || x >= canvas.width || y >= canvas.height) return;
    auto& p = work[static_cast<std::size_t>(y) * canvas.width + x];
    for (int c = 0; c < 3; ++c) p[c] += err[c] * weight;
  };
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      auto& p = work[static_cast<std::size_t>(y) * canvas.width + x];
      std::size_t best = 0;
      float bestD = 1e30f;
      for (std::size_t k = 0; k < palette.size(); ++k) {
        float d = 0;
        for (int c = 0; c < 3; ++c) d += (p[c] - palette[k][c]) * (p[c] - palette[k][c]);
        if (d < bestD) bestD = d, best = k;
      }
      indices[static_cast<std::size_t>(y) * canvas.width + x] = static_cast<std::uint8_t>(best);
      // What the palette missed is shared out in full: an error of 8 sends 3.5 right, 1.5 down
      // left, 2.5 down and 0.5 down right.
      std::array<float, 3> err{};
      for (int c = 0; c < 3; ++c) err[c] = p[c] - palette[best][c];
      // Floyd-Steinberg weights.
      spread(x + 1, y, err, 7 / 16.0f), spread(x - 1, y + 1, err, 3 / 16.0f);
      spread(x, y + 1, err, 5 / 16.0f), spread(x + 1, y + 1, err, 1 / 16.0f);
    }
  }
  return indices;
}

// ---- PNG ----------------------------------------------------------------

struct FileCloser {
  // unique_ptr calls this only for a non-null pointer, so a failed fopen never reaches fclose.
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Expects rows packed without padding, top row first. With a palette, bytes holds one index per
// pixel; otherwise palette is null and the samples go out as they are.
void writePngRows(const std::filesystem::path& path, int width, int height, int colourType,
                  const std::vector<std::uint8_t>& bytes, int bytesPerPixel,
                  const std::vector<std::array<int, 3>>* palette) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) throw std::runtime_error("cannot write " + path.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // info is null as well when png is, so one test covers both allocations.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("libpng: out of memory");
  }
  // Built before setjmp: no object with a destructor is created after it.
  std::vector<png_color> entries;
  if (palette)
    for (const auto& c : *palette)
      entries.push_back({static_cast<png_byte>(c[0]), static_cast<png_byte>(c[1]), static_cast<png_byte>(c[2])});
  // libpng reports an error by jumping back here with a non-zero value. The structs have to be
  // freed by hand, while the file closes as the exception unwinds.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng failed writing " + path.string());
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colourType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette) png_set_PLTE(png, info, entries.data(), static_cast<int>(entries.size()));
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, bytes.data() + static_cast<std::size_t>(y) * width * bytesPerPixel);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

// ---- DDS ----------------------------------------------------------------

constexpr std::uint32_t kDdsdCaps = 0x1, kDdsdHeight = 0x2, kDdsdWidth = 0x4, kDdsdPitch = 0x8,
                        kDdsdPixelFormat = 0x1000, kDdsdMipMapCount = 0x20000, kDdsdLinearSize = 0x80000;
constexpr std::uint32_t kDdpfAlphaPixels = 0x1, kDdpfFourCC = 0x4, kDdpfRgb = 0x40;
constexpr std::uint32_t kCapsComplexTextureMipmap = 0x401008;
constexpr std::uint32_t kFourCCDxt3 = 0x33545844;  // "DXT3"

// Writes the low byte first whatever the host's byte order. The buffer must already reach offset +
// 4.
void put32(std::vector<std::uint8_t>& out, std::size_t offset, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Undoes put32; at() throws std::out_of_range if the data ends early.
std::uint32_t get32(const std::vector<std::uint8_t>& in, std::size_t offset) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in.at(offset + i)) << (8 * i);
  return v;
}

// "DDS " and the 124-byte surface description.
std::vector<std::uint8_t> ddsHeader(int width, int height, int levels, DdsKind kind) {
  // Zero-filled, so the fields not set below read as 0.
  std::vector<std::uint8_t> h(128, 0);
  put32(h, 0, 0x20534444);
  put32(h, 4, 124);
  bool dxt = kind == DdsKind::Dxt3;
  put32(h, 8, kDdsdCaps | kDdsdHeight | kDdsdWidth | kDdsdPixelFormat | kDdsdMipMapCount |
                  (dxt ? kDdsdLinearSize : kDdsdPitch));
  put32(h, 12, static_cast<std::uint32_t>(height));
  put32(h, 16, static_cast<std::uint32_t>(width));
  // The size of the whole top level for Dxt3, of one row otherwise: at 256 x 256 that is 65536
  // bytes (4096 blocks of 16) against 1024.
  put32(h, 20, static_cast<std::uint32_t>(dxt ? squish::GetStorageRequirements(width, height, squish::kDxt3)
                                              : width * 4));
  put32(h, 28, static_cast<std::uint32_t>(levels));
  // Pixel format at byte 76 (4 + 72): size, flags, FourCC, bit count, masks.
  put32(h, 76, 32);
  if (dxt) {
    put32(h, 80, kDdpfFourCC);
    put32(h, 84, kFourCCDxt3);
  } else {
    put32(h, 80, kDdpfRgb | kDdpfAlphaPixels);
    put32(h, 88, 32);
    // Masks for red, green, blue and alpha in a little-endian word, which puts blue first in
    // memory; encodeLevel has to order its bytes to match.
    put32(h, 92, 0x00FF0000), put32(h, 96, 0x0000FF00), put32(h, 100, 0x000000FF), put32(h, 104, 0xFF000000);
  }
  put32(h, 108, kCapsComplexTextureMipmap);
  return h;
}

std::vector<std::uint8_t> encodeLevel(const Canvas& level, DdsKind kind) {
  std::vector<std::uint8_t> rgba = toBytes(level, false);
  if (kind == DdsKind::Dxt3) {
    // DXT3 works in blocks of 4 x 4 pixels, so even a 1 x 1 level takes 16 bytes.
    std::vector<std::uint8_t> blocks(
        static_cast<std::size_t>(squish::GetStorageRequirements(level.width, level.height, squish::kDxt3)));
    squish::CompressImage(rgba.data(), level.width, level.height, blocks.data(),
                          squish::kDxt3 | squish::kColourClusterFit | squish::kWeightColourByAlpha);
    return blocks;
  }
  for (std::size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);  // B, G, R, A in memory
  return rgba;
}

}  // namespace

std::vector<std::uint8_t> toBytes(const Canvas& canvas, bool dither) {
  static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  std::vector<std::uint8_t> out(canvas.pixels.size() * 4);
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      const Rgba& p = canvas.at(x, y);
      // The shift runs from -0.46875 to 0.46875 of a byte step, so a value already on a step stays
      // put. One at 100.25 becomes 101 in 4 of 16 cells and 100 in the rest, which keeps the
      // average.
      float d = dither ? (kBayer[y & 3][x & 3] + 0.5f) / 16.0f - 0.5f : 0.0f;
      std::uint8_t* o = &out[(static_cast<std::size_t>(y) * canvas.width + x) * 4];
      // One shift serves all three colours, so dithering gives greys no tint.
      o[0] = toByte(p.r + d / 255), o[1] = toByte(p.g + d / 255), o[2] = toByte(p.b + d / 255);
      o[3] = toByte(p.a);
    }
  }
  return out;
}

void writePng(const std::filesystem::path& path, const Canvas& canvas, PngKind kind) {
  std::vector<std::uint8_t> rgba = toBytes(canvas, true);
  if (kind == PngKind::Rgba) {
    writePngRows(path, canvas.width, canvas.height, PNG_COLOR_TYPE_RGBA, rgba, 4, nullptr);
    return;
  }
  std::vector<std::uint8_t> rgb;
  rgb.reserve(rgba.size() / 4 * 3);
  // Alpha is dropped, not blended, so transparent pixels show their stored colour.
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
  if (kind == PngKind::Rgb) {
    writePngRows(path, canvas.width, canvas.height, PNG_COLOR_TYPE_RGB, rgb, 3, nullptr);
    return;
  }
  // The palette comes from the dithered bytes, while the mapping reads the float canvas again and
  // does its own error diffusion.
  auto palette = medianCut(rgb, 256);
  writePngRows(path, canvas.width, canvas.height, PNG_COLOR_TYPE_PALETTE, mapToPalette(canvas, palette), 1,
               &palette);
}

void writeDds(const std::filesystem::path& path, const Canvas& top, DdsKind kind) {
  // Each level is shrunk from the one before. The chain is completed before the header, which
  // stores the number of levels.
  std::vector<Canvas> levels{top};
  while (levels.back().width > 1 || levels.back().height > 1) levels.push_back(halve(levels.back()));
  std::vector<std::uint8_t> bytes = ddsHeader(top.width, top.height, static_cast<int>(levels.size()), kind);
  for (const Canvas& level : levels) {
    std::vector<std::uint8_t> data = encodeLevel(level, kind);
    bytes.insert(bytes.end(), data.begin(), data.end());
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Writing to a stream that failed to open sets its error state too, so this test covers both
  // cases.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<Canvas> readDds(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that could not be opened reads as empty and is rejected here as well.
  if (bytes.size() < 128 || get32(bytes, 0) != 0x20534444) throw std::runtime_error("not a DDS file: " + path.string());
  int height = static_cast<int>(get32(bytes, 12)), width = static_cast<int>(get32(bytes, 16));
  int levels = static_cast<int>(get32(bytes, 28));
  // Anything else is read as 32-bit pixels with blue first, the other layout encodeLevel writes.
  bool dxt = get32(bytes, 84) == kFourCCDxt3;
  std::vector<Canvas> out;
  std::size_t offset = 128;
  for (int i = 0; i < levels; ++i) {
    std::size_t size = dxt ? static_cast<std::size_t>(squish::GetStorageRequirements(width, height, squish::kDxt3))
                           : static_cast<std::size_t>(width) * height * 4;
    // A truncated file stops here, before its missing bytes are read.
    if (offset + size > bytes.size()) throw std::runtime_error("short DDS file: " + path.string());
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    if (dxt) {
      squish::DecompressImage(rgba.data(), width, height, bytes.data() + offset, squish::kDxt3);
    } else {
      std::memcpy(rgba.data(), bytes.data() + offset, size);
      for (std::size_t k = 0; k < rgba.size(); k += 4) std::swap(rgba[k], rgba[k + 2]);
    }
    Canvas level(width, height);
    for (std::size_t k = 0; k < level.pixels.size(); ++k)
      level.pixels[k] = {rgba[k * 4] / 255.0f, rgba[k * 4 + 1] / 255.0f, rgba[k * 4 + 2] / 255.0f,
                         rgba[k * 4 + 3] / 255.0f};
    out.push_back(std::move(level));
    offset += size;
    // The shorter side stays at 1 while the longer goes on: 8 x 2, 4 x 1, 2 x 1, 1 x 1.
    width = std::max(1, width / 2), height = std::max(1, height / 2);
  }
  return out;
}

}  // namespace assetgen
