// The 32-bit conversion by depth, on records built by hand (no decoder
// makes 15- or 16-bit rows).

#include <gtest/gtest.h>

#include "image/image_decoders.h"

namespace wavenel::test {
namespace {

PixelImage record(int bits, int width, int height, std::int32_t rowLength, PixelBuffer rows) {
  PixelImage image;
  image.bitsPerPixel = image.headerBitsPerPixel = bits;
  image.width = width;
  image.height = height;
  image.rowLength = rowLength;
  image.pixels = std::move(rows);
  return image;
}

std::vector<int> pixelAt(const PixelBuffer& pixels, std::size_t index) {
  return {pixels[4 * index], pixels[4 * index + 1], pixels[4 * index + 2], pixels[4 * index + 3]};
}

TEST(ImageConversion, FiveBitFieldWordsSpreadOverThreeBytes) {
  // Words 0x7C00 (bits 10-14) and 0x801F (bits 0-4 and 15), first byte low;
  // two pixels fill a row of 4 bytes.
  for (int bits : {15, 16}) {
    PixelImage image = record(bits, 2, 1, 4, {0x00, 0x7C, 0x1F, 0x80});
    PixelBuffer out;
    ASSERT_TRUE(toPixels32(image, out)) << bits;
    EXPECT_EQ(pixelAt(out, 0), (std::vector<int>{0xF8, 0, 0, bits == 15 ? 255 : 0})) << bits;
    EXPECT_EQ(pixelAt(out, 1), (std::vector<int>{0, 0, 0xF8, 255})) << bits;
  }
}

TEST(ImageConversion, EachRowIsReadFromItsAlignedStart) {
  // 24 bits, width 3: rows of 9 bytes and 3 of padding.
  PixelImage image = record(24, 3, 2, 12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE,  //
                                           10, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE, 0xEE});
  PixelBuffer out;
  ASSERT_TRUE(toPixels32(image, out));
  ASSERT_EQ(out.size(), 24u);
  EXPECT_EQ(pixelAt(out, 2), (std::vector<int>{7, 8, 9, 255}));
  EXPECT_EQ(pixelAt(out, 3), (std::vector<int>{10, 11, 12, 255}));
}

TEST(ImageConversion, ThirtyTwoBitRowsAreCopiedUnchanged) {
  PixelImage image = record(32, 1, 2, 4, {1, 2, 3, 4, 5, 6, 7, 8});
  PixelBuffer out;
  ASSERT_TRUE(toPixels32(image, out));
  EXPECT_EQ(out, (PixelBuffer{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(ImageConversion, RefusesOtherDepthsAndRowsThatDoNotHoldThePicture) {
  struct Case {
    const char* what;
    PixelImage image;
  };
  Case cases[] = {{"48 bits", record(48, 1, 1, 8, PixelBuffer(8))},
                  {"12 bits", record(12, 2, 1, 4, PixelBuffer(4))},
                  {"rows too short for the width", record(24, 4, 1, 4, PixelBuffer(4))},
                  {"fewer bytes than rows", record(8, 4, 3, 4, PixelBuffer(8))},
                  {"no rows", record(8, 0, 0, 0, {})}};
  for (Case& c : cases) {
    PixelBuffer out;
    EXPECT_FALSE(toPixels32(c.image, out)) << c.what;
    std::optional<Bitmap> bitmap;
    EXPECT_FALSE(toScreenBitmap(c.image, bitmap)) << c.what;
    EXPECT_FALSE(bitmap.has_value()) << c.what;
  }
}

}  // namespace
}  // namespace wavenel::test
