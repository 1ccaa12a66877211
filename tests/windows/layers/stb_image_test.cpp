// The Windows build's picture decoders (stb_image behind the decoder
// interface): the rows, palettes and depths the Linux decoders give, the
// same limits, and written pictures that read back.
#include <gtest/gtest.h>

#include <array>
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
