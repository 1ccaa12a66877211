#include <gtest/gtest.h>

#include <cstdlib>

#include "image_test_support.h"
#include "platform/status.h"

namespace wavenel::test {
namespace {

// Lossy coding moves samples a little even at quality 100.
void expectNear(const unsigned char* actual, std::initializer_list<int> expected, const std::string& where) {
  int i = 0;
  for (int e : expected) {
    EXPECT_NEAR(actual[i], e, 6) << where << " byte " << i;
    ++i;
  }
}

// 3 x 2: top row red, green, blue; bottom row white, black, grey.
JpegPicture colourPicture() {
  return {3, 2, 3, JCS_RGB, 100, false, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128}};
}

TEST_F(ImageTest, ColourJpegGivesBottomUpBlueFirstRowsOfTwelveBytes) {
  store({{"small.jpg", encodeJpeg(colourPicture())}});
  PixelImage image;
  ASSERT_EQ(decodeJpeg(module, "small.jpg", image), kImageOk);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.paletteCount, 0);
  EXPECT_EQ(image.bitsPerPixel, 24);
  EXPECT_EQ(image.headerBitsPerPixel, 24);
  EXPECT_EQ(image.rowLength, 12);
  ASSERT_EQ(image.pixels.size(), 24u);
  const unsigned char* bottom = image.pixels.data();
  const unsigned char* top = bottom + 12;
  expectNear(bottom, {255, 255, 255}, "white");
  expectNear(bottom + 3, {0, 0, 0}, "black");
  expectNear(top, {0, 0, 255}, "red");
  expectNear(top + 3, {0, 255, 0}, "green");
  expectNear(top + 6, {255, 0, 0}, "blue");

  PixelBuffer pixels;
  std::int32_t width = 0, height = 0;
  ASSERT_TRUE(loadJpegPixels(module, "small.jpg", pixels, width, height));
  ASSERT_EQ(pixels.size(), 24u);
  expectNear(pixels.data() + 12, {0, 0, 255, 255}, "red with alpha");  // no padding: top row starts at 12
  expectNear(pixels.data() + 20, {255, 0, 0, 255}, "blue with alpha");
}

// Black-and-white photos fly: grey comes out as colour rows.
TEST_F(ImageTest, GreyJpegGivesGreyColourPixels) {
  JpegPicture grey{4, 2, 1, JCS_GRAYSCALE, 100, false, {0, 60, 120, 250, 30, 90, 180, 200}};
  store({{"grey.jpg", encodeJpeg(grey)}});
  PixelImage image;
  ASSERT_EQ(decodeJpeg(module, "grey.jpg", image), kImageOk);
  EXPECT_EQ(image.bitsPerPixel, 24);
  EXPECT_EQ(image.paletteCount, 0);
  expectNear(image.pixels.data() + 9, {200, 200, 200}, "bottom right");  // bottom row first

  PixelBuffer pixels;
  std::int32_t width = 0, height = 0;
  ASSERT_TRUE(loadJpegPixels(module, "grey.jpg", pixels, width, height));
  EXPECT_EQ((std::vector<int>{width, height}), (std::vector<int>{4, 2}));
  expectNear(pixels.data() + 16 + 12, {250, 250, 250, 255}, "top right");

  std::optional<Bitmap> bitmap;
  ASSERT_EQ(loadJpegBitmap(module, "grey.jpg", bitmap), 1);
  const std::uint32_t topRight = bitmap->pixel(3, 0);
  EXPECT_NEAR(static_cast<int>(topRight & 0xFF), 250, 6);
  EXPECT_EQ(topRight >> 24, 255u);
}

// CMYK and YCCK files (with the Adobe marker libjpeg writes: inks stored
// inverted, 255 meaning none) come out as the colours the inks leave.
TEST_F(ImageTest, CmykAndYcckJpegsGiveTheColoursTheirInksLeave) {
  // C and Y absent, M full, K none: magenta; then half the black on top.
  JpegPicture ycck = solidJpeg(16, 8, {255, 0, 255, 128}, JCS_CMYK);
  ycck.stored = JCS_YCCK;
  const ImageBytes ycckBytes = encodeJpeg(ycck);
  store({{"cmyk.jpg", encodeJpeg(solidJpeg(16, 8, {255, 0, 255, 255}, JCS_CMYK))}, {"ycck.jpg", ycckBytes}});
  PixelImage image;
  ASSERT_EQ(decodeJpeg(module, "cmyk.jpg", image), kImageOk);
  EXPECT_EQ(image.bitsPerPixel, 24);
  std::optional<Bitmap> bitmap;
  ASSERT_EQ(loadJpegBitmap(module, "cmyk.jpg", bitmap), 1);
  EXPECT_EQ(bitmap->pixel(5, 5), argb(255, 255, 0, 255));
  PixelBuffer pixels;
  std::int32_t w = 0, h = 0;
  ASSERT_TRUE(loadJpegPixels(module, "ycck.jpg", pixels, w, h));
  expectNear(pixels.data() + 4 * 20, {128, 0, 128, 255}, "ycck magenta under half black");
  std::int32_t width = 0, height = 0, bits = 0;
  EXPECT_EQ(probeJpeg(module, "cmyk.jpg", width, height, bits), kImageOk);
  EXPECT_EQ(bits, 8);
}

TEST_F(ImageTest, JpegProbeReportsSizeAndBitsPerPixel) {
  store({{"colour.jpg", encodeJpeg(solidJpeg(40, 24, {10, 20, 30}, JCS_RGB))},
         {"grey.jpg", encodeJpeg(solidJpeg(8, 9, {99}, JCS_GRAYSCALE))},
         {"garbage.jpg", ImageBytes(100, 0x55)}});
  std::int32_t width = 0, height = 0, bits = 0;
  EXPECT_EQ(probeJpeg(module, "colour.jpg", width, height, bits), kImageOk);
  EXPECT_EQ((std::vector<int>{width, height, bits}), (std::vector<int>{40, 24, 24}));
  EXPECT_EQ(probeJpeg(module, "grey.jpg", width, height, bits), kImageOk);
  EXPECT_EQ((std::vector<int>{width, height, bits}), (std::vector<int>{8, 9, 8}));
  EXPECT_EQ(probeJpeg(module, "garbage.jpg", width, height, bits), kImageFailed);
  EXPECT_EQ((std::vector<int>{width, height, bits}), (std::vector<int>{0, 0, 24}));
  EXPECT_EQ(probeJpeg(module, "missing.jpg", width, height, bits), kImageFailed);
}

TEST_F(ImageTest, NameWithoutDotIsNotImplementedForJpeg) {
  PixelImage image;
  EXPECT_EQ(decodeJpeg(module, "nodot", image), E_NOTIMPL);
  std::int32_t width = 5, height = 6, bits = 7;
  EXPECT_EQ(probeJpeg(module, "nodot", width, height, bits), E_NOTIMPL);
  EXPECT_EQ((std::vector<int>{width, height, bits}), (std::vector<int>{5, 6, 7}));
}

TEST_F(ImageTest, LooseFileReadInPiecesDecodesLikeTheStoredCopy) {
  JpegPicture big = solidJpeg(96, 64, {0, 0, 0}, JCS_RGB);
  for (std::size_t i = 0; i < big.samples.size(); ++i) big.samples[i] = static_cast<unsigned char>((i * 7919) >> 3);
  ImageBytes bytes = encodeJpeg(big);
  ASSERT_GT(bytes.size(), 3 * 4096u);  // several file reads
  store({{"stored.jpg", bytes}});
  writeFile(dir / "loose.jpg", bytes);
  PixelImage stored, loose;
  ASSERT_EQ(decodeJpeg(module, "stored.jpg", stored), kImageOk);
  ASSERT_EQ(decodeJpeg(module, (dir / "loose.jpg").string(), loose), kImageOk);
  EXPECT_EQ(stored.pixels, loose.pixels);
}

TEST_F(ImageTest, ProgressiveJpegDecodesLikeItsBaselineTwin) {
  JpegPicture p = colourPicture();
  JpegPicture progressive = p;
  progressive.progressive = true;
  store({{"base.jpg", encodeJpeg(p)}, {"prog.jpg", encodeJpeg(progressive)}});
  PixelImage a, b;
  ASSERT_EQ(decodeJpeg(module, "base.jpg", a), kImageOk);
  ASSERT_EQ(decodeJpeg(module, "prog.jpg", b), kImageOk);
  ASSERT_EQ(a.pixels.size(), b.pixels.size());
  for (std::size_t i = 0; i < a.pixels.size(); ++i) EXPECT_NEAR(a.pixels[i], b.pixels[i], 3) << i;
}

TEST_F(ImageTest, EveryLibjpegMessageGoesToTheDebugLog) {
  ImageBytes jpeg = encodeJpeg(solidJpeg(64, 64, {200, 100, 50}, JCS_RGB));
  jpeg.resize(jpeg.size() - 40);  // cut inside the scan: decoding goes on with a warning
  store({{"cut.jpg", jpeg}, {"text.jpg", ImageBytes{'h', 'e', 'l', 'l', 'o'}}});
  DebugCapture log;
  PixelImage image;
  EXPECT_EQ(decodeJpeg(module, "cut.jpg", image), kImageOk);
  EXPECT_NE(log.text().find("Premature end of JPEG file\n"), std::string::npos) << log.text();
  EXPECT_EQ(decodeJpeg(module, "text.jpg", image), kImageFailed);
  EXPECT_NE(log.text().find("Not a JPEG file: starts with 0x68 0x65\n"), std::string::npos) << log.text();
  EXPECT_TRUE(image.pixels.empty());
}

}  // namespace
}  // namespace wavenel::test

namespace wavenel::test {
namespace {

TEST_F(ImageTest, ProbesStopAtTheHeader) {
  // Cut just after the start-of-scan marker: a probe that went on would
  // meet the missing data and warn.
  ImageBytes jpeg = encodeJpeg(solidJpeg(40, 30, {1, 2, 3}, JCS_RGB));
  std::size_t scan = 0;
  while (!(jpeg[scan] == 0xFF && jpeg[scan + 1] == 0xDA)) ++scan;
  jpeg.resize(scan + 2 + (jpeg[scan + 2] << 8 | jpeg[scan + 3]));
  store({{"header.jpg", jpeg}});
  DebugCapture log;
  std::int32_t width = 0, height = 0, bits = 0;
  EXPECT_EQ(probeJpeg(module, "header.jpg", width, height, bits), kImageOk);
  EXPECT_EQ((std::vector<int>{width, height, bits}), (std::vector<int>{40, 30, 24}));
  EXPECT_EQ(log.text(), "");
}

}  // namespace
}  // namespace wavenel::test
