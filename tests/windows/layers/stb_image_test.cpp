// The Windows build's picture decoders (stb_image behind the decoder
// interface): the rows, palettes and depths the Linux decoders give, the
// same limits, and written pictures that read back.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/image_decoders.h"
#include "image/image_png_writer.h"
#include "platform/debug_output.h"
#include "platform/status.h"
#include "support/stored_png.h"
#include "support/temp_dir.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace wavenel::test {
namespace {

using Bytes = std::vector<unsigned char>;

struct PngCase {
  const char* what;
  int depth, colourType;
  std::vector<Bytes> rows;  // two rows of two pixels
  Bytes palette;
  int bitsPerPixel, paletteCount;
  std::array<std::uint32_t, 4> pixels;  // 0xAARRGGBB, top row first
};

TEST(StbPngTest, EveryColourTypeGivesTheLinuxRowsAndPixels) {
  const std::vector<PngCase> cases = {
      {"rgb", 8, 2, {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 9, 8, 7}}, {}, 24, 0,
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF090807}},
      {"rgba", 8, 6, {{255, 0, 0, 10, 0, 255, 0, 20}, {0, 0, 255, 30, 1, 2, 3, 40}}, {}, 32, 0,
       {0x0AFF0000, 0x1400FF00, 0x1E0000FF, 0x28010203}},
      {"rgb 16-bit", 16, 2, {{0xAB, 0xCD, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0}, {0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 3, 0}},
       {}, 24, 0, {0xFFAB0000, 0xFF00FF00, 0xFF000000, 0xFF010203}},
      {"grey", 8, 0, {{0, 128}, {200, 255}}, {}, 8, 0, {0xFF000000, 0xFF808080, 0xFFC8C8C8, 0xFFFFFFFF}},
      {"grey 4-bit", 4, 0, {{0x0F}, {0x85}}, {}, 8, 0, {0xFF000000, 0xFFFFFFFF, 0xFF888888, 0xFF555555}},
      {"grey and alpha", 8, 4, {{10, 255, 20, 128}, {30, 0, 40, 1}}, {}, 32, 0,
       {0xFF0A0A0A, 0x80141414, 0x001E1E1E, 0x01282828}},
      {"palette 2-bit", 2, 3, {{0x1B}, {0xE4}}, {1, 2, 3, 40, 50, 60, 70, 80, 90, 200, 210, 220}, 2, 4,
       {0xFF010203, 0xFF28323C}},
  };
  for (const PngCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes png = storedPng(2, 2, c.depth, c.colourType, c.rows, c.palette);
    PixelImage image;
    ASSERT_EQ(decodePngBytes(png, image), kImageOk);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.bitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(image.paletteCount, c.paletteCount);
    EXPECT_EQ(image.rowLength % 4, 0);
    PixelBuffer out;
    ASSERT_TRUE(toPixels32(image, out));
    ASSERT_EQ(out.size(), 16u);
    // Bottom row first in memory.
    const std::size_t order[4] = {2, 3, 0, 1};
    const std::size_t checked = c.colourType == 3 ? 2 : 4;
    for (std::size_t i = 0; i < checked; ++i) {
      std::uint32_t word;
      std::memcpy(&word, out.data() + 4 * order[i], 4);
      if (c.colourType != 4 && c.colourType != 6) word |= 0xFF000000u;
      EXPECT_EQ(word, c.pixels[i]) << "pixel " << i;
    }
  }
}

TEST(StbPngTest, APaletteKeepsItsPackedIndicesAndEntries) {
  const Bytes palette = {1, 2, 3, 40, 50, 60, 70, 80, 90, 200, 210, 220};
  const Bytes png = storedPng(4, 1, 2, 3, {{0x1B}}, palette);  // indices 0, 1, 2, 3
  PixelImage image;
  ASSERT_EQ(decodePngBytes(png, image), kImageOk);
  EXPECT_EQ(image.bitsPerPixel, 2);
  ASSERT_EQ(image.paletteCount, 4);
  EXPECT_EQ(image.pixels[0], 0x1B);
  EXPECT_EQ(image.palette[3].red, 200);
  EXPECT_EQ(image.palette[3].blue, 220);
}

// A one-pixel PNG whose header claims width x height.
Bytes claiming(std::uint32_t width, std::uint32_t height) {
  Bytes png = storedPng(1, 1, 8, 0, {{0}});
  Bytes header;
  putBig32(header, width);
  putBig32(header, height);
  std::memcpy(&png[16], header.data(), 8);
  const std::uint32_t crc = pngCrc32(&png[12], 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
  return png;
}

// Sizes no photo has are refused from the header, with the reason logged.
TEST(StbPngTest, OversizedHeadersAreRefusedWithTheReasonLogged) {
  struct Case {
    std::uint32_t width, height;
    const char* logged;
  } cases[] = {{70000, 1, "exceeds user limit"}, {40000, 40000, "Image too large: larger than any photo"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    std::string log;
    const DebugSink before = setDebugSink([&](std::string_view t) { log += t; });
    PixelImage image;
    EXPECT_EQ(decodePngBytes(claiming(c.width, c.height), image), kImageFailed);
    setDebugSink(before);
    EXPECT_TRUE(image.pixels.empty());
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  }
}

TEST(StbPngTest, TruncatedAndEmptyPicturesFail) {
  const Bytes png = storedPng(2, 2, 8, 2, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
  const DebugSink before = setDebugSink([](std::string_view) {});
  for (std::size_t cut : {std::size_t{0}, std::size_t{8}, std::size_t{40}, png.size() - 20}) {
    SCOPED_TRACE(cut);
    PixelImage image;
    EXPECT_EQ(decodePngBytes(std::span(png.data(), cut), image), kImageFailed);
    EXPECT_TRUE(image.pixels.empty());
  }
  setDebugSink(before);
}

void appendTo(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
}

TEST(StbJpegTest, AColourJpegGives24BitRowsAndItsProbe) {
  TempDir dir;
  std::vector<unsigned char> rgb;
  for (int i = 0; i < 16 * 8; ++i) rgb.insert(rgb.end(), {200, 40, 20});
  Bytes jpeg;
  ASSERT_TRUE(stbi_write_jpg_to_func(appendTo, &jpeg, 16, 8, 3, rgb.data(), 100));
  writeFile(dir / "photo.jpg", jpeg);
  const std::string name = (dir / "photo.jpg").string();
  std::int32_t width = 0, height = 0, bits = 0;
  EXPECT_EQ(probeJpeg(ResourceModule::program(), name, width, height, bits), kImageOk);
  EXPECT_EQ((std::vector<int>{width, height, bits}), (std::vector<int>{16, 8, 24}));
  PixelImage image;
  ASSERT_EQ(decodeJpeg(ResourceModule::program(), name, image), kImageOk);
  EXPECT_EQ(image.bitsPerPixel, 24);
  EXPECT_EQ(image.rowLength, 48);
  EXPECT_NEAR(image.pixels[0], 20, 4);   // blue first
  EXPECT_NEAR(image.pixels[2], 200, 4);  // red
  EXPECT_EQ(decodeJpeg(ResourceModule::program(), "nodot", image), E_NOTIMPL);
}

// A 48 x 32 JPEG of six 16-pixel blocks (red, green, blue on top; yellow,
// magenta, cyan below) whose first segment after the start is an EXIF
// APP1 with the orientation.
Bytes turnedJpeg(int orientation) {
  static constexpr unsigned char kColours[6][3] = {{255, 0, 0}, {0, 255, 0},   {0, 0, 255},
                                                   {255, 255, 0}, {255, 0, 255}, {0, 255, 255}};
  std::vector<unsigned char> rgb;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) {
      const unsigned char* c = kColours[y / 16 * 3 + x / 16];
      rgb.insert(rgb.end(), c, c + 3);
    }
  Bytes jpeg;
  EXPECT_TRUE(stbi_write_jpg_to_func(appendTo, &jpeg, 48, 32, 3, rgb.data(), 100));
  const Bytes exif = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,  // big-endian TIFF, IFD at 8
                      0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, static_cast<unsigned char>(orientation), 0, 0,
                      0, 0, 0, 0};
  Bytes app1 = {0xFF, 0xE1, 0, static_cast<unsigned char>(exif.size() + 2)};
  app1.insert(app1.end(), exif.begin(), exif.end());
  jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
  return jpeg;
}

// Every camera orientation comes out upright, as on Linux: the size the
// probe and the decode give, and where the stored top row's first two
// blocks (red, then green) are seen.
TEST(StbJpegTest, EachCameraOrientationDecodesUpright) {
  struct Case {
    int orientation, width, height;
    int redX, redY, greenX, greenY;  // in 16-pixel blocks of the upright picture
  };
  const Case cases[] = {{1, 48, 32, 0, 0, 1, 0}, {2, 48, 32, 2, 0, 1, 0}, {3, 48, 32, 2, 1, 1, 1},
                        {4, 48, 32, 0, 1, 1, 1}, {5, 32, 48, 0, 0, 0, 1}, {6, 32, 48, 1, 0, 1, 1},
                        {7, 32, 48, 1, 2, 1, 1}, {8, 32, 48, 0, 2, 0, 1}};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    const std::string name = (dir / ("turned" + std::to_string(c.orientation) + ".jpg")).string();
    writeFile(name, turnedJpeg(c.orientation));
    std::int32_t width = 0, height = 0, bits = 0;
    EXPECT_EQ(probeJpeg(ResourceModule::program(), name, width, height, bits), kImageOk);
    EXPECT_EQ((std::vector<int>{width, height}), (std::vector<int>{c.width, c.height}));
    PixelImage image;
    ASSERT_EQ(decodeJpeg(ResourceModule::program(), name, image), kImageOk);
    ASSERT_EQ((std::vector<int>{image.width, image.height}), (std::vector<int>{c.width, c.height}));
    // Blue, green, red of a block's middle pixel (rows bottom-up).
    auto block = [&](int bx, int by) {
      const std::size_t at = std::size_t(image.height - 1 - (16 * by + 8)) * std::size_t(image.rowLength) +
                             std::size_t(16 * bx + 8) * 3;
      return std::vector<int>{image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
    };
    auto near = [](std::vector<int> seen, std::vector<int> want) {
      for (std::size_t i = 0; i < 3; ++i)
        if (std::abs(seen[i] - want[i]) > 40) return false;
      return true;
    };
    EXPECT_TRUE(near(block(c.redX, c.redY), {0, 0, 255}));
    EXPECT_TRUE(near(block(c.greenX, c.greenY), {0, 255, 0}));
  }
}

// A bound is for the upright picture: a photo stored on its side and
// decoded for a smaller use fits the bound turned, not as stored.
TEST(StbJpegTest, APhotoOnItsSideIsReducedToTheBoundUpright) {
  TempDir dir;
  const std::string name = (dir / "side.jpg").string();
  writeFile(name, turnedJpeg(6));
  std::optional<ImageSource> source = findPixelSource(ResourceModule::program(), name);
  ASSERT_TRUE(source);
  PixelBuffer pixels;
  std::int32_t width = 0, height = 0;
  ASSERT_TRUE(decodePixelSource(*source, name, pixels, width, height, ImageBound{16, 24, 16 * 24}));
  ASSERT_EQ((std::vector<int>{width, height}), (std::vector<int>{16, 24}));
  // The red block, top right of the upright picture: pixel (12, 4), bottom row first.
  const unsigned char* red = pixels.data() + (std::size_t(height - 1 - 4) * 16 + 12) * 4;
  EXPECT_GT(red[2], 200);
  EXPECT_LT(red[1], 60);
}

// A PNG's eXIf chunk (a TIFF block) turns it upright too, packed palette
// indices as well as colour rows: stored 3 x 2 with a red top-left pixel,
// orientation 6 shows it 2 x 3 with the red pixel top right.
TEST(StbPngTest, AnExifOrientationTurnsThePictureUpright) {
  const Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
  const Bytes palette = {10, 10, 250, 250, 10, 10};
  const std::vector<std::pair<const char*, Bytes>> pictures = {
      {"rgb", storedPng(3, 2, 8, 2, {{250, 10, 10, 10, 10, 250, 10, 10, 250}, {10, 10, 250, 10, 10, 250, 10, 10, 250}})},
      {"palette2", storedPng(3, 2, 2, 3, {{0x40}, {0x00}}, palette)}};
  TempDir dir;
  for (const auto& [what, plain] : pictures) {
    SCOPED_TRACE(what);
    Bytes chunk;
    appendPngChunk(chunk, "eXIf", tiff);
    Bytes png = plain;
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());  // after IHDR
    const std::string name = (dir / (std::string(what) + ".png")).string();
    writeFile(name, png);
    std::int32_t width = 0, height = 0, depth = 0;
    EXPECT_EQ(probePng(ResourceModule::program(), name, width, height, depth), kImageOk);
    EXPECT_EQ((std::vector<int>{width, height}), (std::vector<int>{2, 3}));
    PixelBuffer pixels;
    ASSERT_TRUE(loadPngPixels(ResourceModule::program(), name, pixels, width, height));
    ASSERT_EQ((std::vector<int>{width, height}), (std::vector<int>{2, 3}));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 2; ++x)
        EXPECT_EQ(pixels[(std::size_t(2 - y) * 2 + std::size_t(x)) * 4 + 2], x == 1 && y == 0 ? 250 : 10) << x << "," << y;
  }
}

// A snapshot written on Windows reads back pixel for pixel.
TEST(StbPngWriterTest, AWrittenPictureReadsBackPixelForPixel) {
  TempDir dir;
  Bitmap bitmap(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      bitmap.setPixel(x, y, argb(255, static_cast<std::uint8_t>(40 * x), static_cast<std::uint8_t>(100 * y), 7));
  // The program's names are UTF-8.
  const std::u8string name = (dir.path() / std::filesystem::path(u8"Schnappschu\u00df.png")).u8string();
  const std::string path(name.begin(), name.end());
  ASSERT_TRUE(writePngFile(bitmap, path));
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(name)));
  std::optional<Bitmap> read;
  ASSERT_EQ(loadPngBitmap(ResourceModule::program(), path, read), 1);
  ASSERT_TRUE(read);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(read->pixel(x, y) | 0xFF000000u, bitmap.pixel(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace wavenel::test
