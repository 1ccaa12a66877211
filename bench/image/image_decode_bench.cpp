// A 1024 x 683 flag decoded into 32-bit pixels by the program's whole path
// (stored archive file, decode, conversion), against libpng alone decoding
// the same bytes into a plain buffer; and a scan of 500 photos, which reads
// headers only, against libpng and libjpeg reading those headers alone (and
// against decoding the photos in full).
#include <benchmark/benchmark.h>

#include <jpeglib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "flagpack/archive_writer.h"
#include "library/flag_archive.h"
#include "library/flag_catalog.h"
#include "photos/photo_folder.h"
#include "image/image_fixtures.h"  // tests/image
#include "image/image_decoders.h"
#include "support/temp_dir.h"

namespace wavenel {
namespace {

constexpr int kFlagWidth = 1024;
constexpr int kFlagHeight = 683;

// Three bands and an antialiased disc, as a rasterised flag looks.
test::ImageBytes flagPng(int colorType) {
  const int channels = colorType == PNG_COLOR_TYPE_RGBA ? 4 : 3;
  test::PngPicture p{kFlagWidth, kFlagHeight, colorType, 8};
  for (int y = 0; y < kFlagHeight; ++y) {
    test::ImageBytes row;
    for (int x = 0; x < kFlagWidth; ++x) {
      const int band = y * 3 / kFlagHeight;
      unsigned char r = band == 0 ? 0 : 255, g = band == 1 ? 255 : 40, b = band == 2 ? 30 : 140;
      const double d = std::hypot(x - 512.0, y - 341.0) - 150.0;
      const double cover = std::clamp(0.5 - d, 0.0, 1.0);
      r = static_cast<unsigned char>(r + (250 - r) * cover);
      g = static_cast<unsigned char>(g + (200 - g) * cover);
      b = static_cast<unsigned char>(b * (1 - cover));
      row.insert(row.end(), {r, g, b});
      if (channels == 4) row.push_back(255);
    }
    p.rows.push_back(row);
  }
  return test::encodePng(p);
}

struct FlagArchive {
  test::TempDir dir;
  test::ImageBytes rgb = flagPng(PNG_COLOR_TYPE_RGB);
  test::ImageBytes rgba = flagPng(PNG_COLOR_TYPE_RGBA);

  std::string path = (dir / "flags.archive").string();

  FlagArchive() {
    pack::ArchiveWriter w;
    w.head("Flags");
    w.file("Flag.png", rgb);
    w.file("FlagAlpha.png", rgba);
    test::writeFile(path, w.archive());
  }
  // The file table is the process's: another benchmark may have emptied it
  // or filled it with its own archive.
  void load() const {
    archiveFiles().clear();
    loadArchive(path);
  }
};

FlagArchive& flags() {
  static FlagArchive archive;
  return archive;
}

void ourPath(benchmark::State& state, const char* name) {
  flags().load();
  const ResourceModule module = ResourceModule::program();
  for (auto _ : state) {
    PixelBuffer pixels;
    std::int32_t width = 0, height = 0;
    if (!loadPngPixels(module, name, pixels, width, height)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(pixels.data());
  }
}

struct Cursor {
  const test::ImageBytes* bytes;
  std::size_t position;
};

void readMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* c = static_cast<Cursor*>(png_get_io_ptr(png));
  if (c->bytes->size() - c->position < count) png_error(png, "Read Error");
  std::memcpy(out, c->bytes->data() + c->position, count);
  c->position += count;
}

// libpng alone: the same bytes from memory, no transformations, rows into one buffer.
void libpngAlone(benchmark::State& state, const test::ImageBytes& bytes) {
  for (auto _ : state) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Cursor cursor{&bytes, 0};
    png_set_read_fn(png, &cursor, readMemory);
    png_read_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[rowBytes * height]);
    std::vector<png_bytep> rows(height);
    for (png_uint_32 i = 0; i < height; ++i) rows[i] = buffer.get() + i * rowBytes;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(buffer.get());
  }
}

void BM_FlagRgbOurPath(benchmark::State& state) { ourPath(state, "Flag.png"); }
void BM_FlagRgbLibpngAlone(benchmark::State& state) { libpngAlone(state, flags().rgb); }
void BM_FlagRgbaOurPath(benchmark::State& state) { ourPath(state, "FlagAlpha.png"); }
void BM_FlagRgbaLibpngAlone(benchmark::State& state) { libpngAlone(state, flags().rgba); }
BENCHMARK(BM_FlagRgbOurPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlagRgbLibpngAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlagRgbaOurPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlagRgbaLibpngAlone)->Unit(benchmark::kMillisecond);

// 500 photos of 640 x 480, half PNG, half JPEG.
struct PhotoFolder {
  test::TempDir dir;
  std::string folder = (dir / "MyPhotos").string();
  std::vector<std::string> names;

  PhotoFolder() {
    std::filesystem::create_directories(folder);
    test::JpegPicture jpeg = test::solidJpeg(640, 480, {0, 0, 0}, JCS_RGB);
    for (std::size_t i = 0; i < jpeg.samples.size(); ++i) jpeg.samples[i] = static_cast<unsigned char>((i * 13) >> 6);
    jpeg.quality = 85;
    const test::ImageBytes jpegBytes = test::encodeJpeg(jpeg);
    test::PngPicture png{640, 480, PNG_COLOR_TYPE_RGB, 8};
    for (int y = 0; y < 480; ++y) {
      test::ImageBytes row;
      for (int x = 0; x < 640 * 3; ++x) row.push_back(static_cast<unsigned char>(x ^ y));
      png.rows.push_back(row);
    }
    const test::ImageBytes pngBytes = test::encodePng(png);
    for (int i = 0; i < 500; ++i) {
      std::string name = "photo" + std::to_string(i) + (i % 2 ? ".jpg" : ".png");
      test::writeFile(folder + "/" + name, i % 2 ? jpegBytes : pngBytes);
      names.push_back(folder + "/" + name);
    }
  }
};

PhotoFolder& photoFiles() {
  static PhotoFolder files;
  return files;
}

void BM_ScanFiveHundredPhotos(benchmark::State& state) {
  PhotoFolder& files = photoFiles();
  for (auto _ : state) {
    clearPhotos();
    scanPhotos(files.folder);
    benchmark::DoNotOptimize(photos().table.size());
  }
  clearPhotos();
}

void BM_DecodeFiveHundredPhotos(benchmark::State& state) {
  PhotoFolder& files = photoFiles();
  const ResourceModule module = ResourceModule::program();
  for (auto _ : state) {
    for (const std::string& name : files.names) {
      PixelBuffer pixels;
      std::int32_t width = 0, height = 0;
      bool ok = loadJpegPixels(module, name, pixels, width, height) || loadPngPixels(module, name, pixels, width, height);
      benchmark::DoNotOptimize(ok);
    }
  }
}

// The anchor of the scan: each photo's header read by libpng or libjpeg
// alone from its file, nothing else.
void BM_ReadFiveHundredHeaders(benchmark::State& state) {
  PhotoFolder& files = photoFiles();
  for (auto _ : state) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < files.names.size(); ++i) {
      std::FILE* f = std::fopen(files.names[i].c_str(), "rb");
      if (!f) continue;
      if (i % 2) {
        jpeg_decompress_struct cinfo{};
        jpeg_error_mgr jerr{};
        cinfo.err = jpeg_std_error(&jerr);
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, f);
        jpeg_read_header(&cinfo, TRUE);
        sum += cinfo.image_width + cinfo.image_height;
        jpeg_destroy_decompress(&cinfo);
      } else {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_read_info(png, info);
        sum += png_get_image_width(png, info) + png_get_image_height(png, info);
        png_destroy_read_struct(&png, &info, nullptr);
      }
      std::fclose(f);
    }
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(BM_ScanFiveHundredPhotos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFiveHundredHeaders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFiveHundredPhotos)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace wavenel
BENCHMARK_MAIN();
