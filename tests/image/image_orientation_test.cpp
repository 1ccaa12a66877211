// The camera's orientation read from EXIF and applied to the decoded
// picture, and the reader kept inside its bytes whatever they hold.
#include <gtest/gtest.h>

#include <random>

#include "image/image_orientation.h"
#include "image_test_support.h"

namespace wavenel::test {
namespace {

ImageBytes exif(int orientation, bool bigEndian, std::uint16_t type = 3, std::uint32_t count = 1) {
  ImageBytes b = {'E', 'x', 'i', 'f', 0, 0};
  auto u16 = [&](unsigned v) {
    if (bigEndian) b.insert(b.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
    else b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
  };
  auto u32 = [&](std::uint32_t v) {
    if (bigEndian) u16(v >> 16), u16(v & 0xFFFF);
    else u16(v & 0xFFFF), u16(v >> 16);
  };
  b.push_back(bigEndian ? 'M' : 'I');
  b.push_back(bigEndian ? 'M' : 'I');
  u16(42), u32(8), u16(2);
  u16(0x010F), u16(2), u32(4), u32(0);  // Make, an ASCII entry first
  u16(0x0112), u16(type), u32(count), u16(unsigned(orientation)), u16(0);
  u32(0);
  return b;
}

TEST(ExifOrientationTest, ReadsTheTagInBothByteOrdersAndRefusesWhatIsNotOne) {
  for (int o = 1; o <= 8; ++o) {
    EXPECT_EQ(exifOrientation(exif(o, true)), o);
    EXPECT_EQ(exifOrientation(exif(o, false)), o);
  }
  EXPECT_EQ(exifOrientation(exif(9, true)), kUpright);
  EXPECT_EQ(exifOrientation(exif(0, false)), kUpright);
  EXPECT_EQ(exifOrientation(exif(6, true, 4)), kUpright);     // a LONG
  EXPECT_EQ(exifOrientation(exif(6, true, 3, 2)), kUpright);  // two values
  ImageBytes wrongMagic = exif(6, true);
  wrongMagic[9] = 43;
  EXPECT_EQ(exifOrientation(wrongMagic), kUpright);
  ImageBytes noExif = exif(6, true);
  noExif[0] = 'X';
  EXPECT_EQ(exifOrientation(noExif), kUpright);
}

// Every cut and many random changes of a valid segment stay inside its
// bytes (the sanitizer run catches a read outside) and give 1 to 8.
TEST(ExifOrientationTest, CutAndDamagedSegmentsAreReadSafely) {
  const ImageBytes whole = exif(6, false);
  for (std::size_t n = 0; n < whole.size(); ++n) {
    const ImageBytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(n));
    const int o = exifOrientation(cut);
    EXPECT_TRUE(o >= 1 && o <= 8) << n;
  }
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) {
    ImageBytes b = whole;
    for (int k = 0; k < 3; ++k) b[random() % b.size()] = std::uint8_t(random());
    const int o = exifOrientation(b);
    ASSERT_TRUE(o >= 1 && o <= 8);
    ImageBytes jpeg = {0xFF, 0xD8, 0xFF, 0xE1, std::uint8_t((b.size() + 2) >> 8), std::uint8_t(b.size() + 2)};
    jpeg.insert(jpeg.end(), b.begin(), b.end());
    jpeg.resize(random() % (jpeg.size() + 1));
    const int j = jpegOrientation(jpeg);
    ASSERT_TRUE(j >= 1 && j <= 8);
  }
}

// A 2 x 3 picture, each pixel its own colour, turned by each orientation:
// where its top-left pixel (the top of the hoist) ends up.
TEST(ExifOrientationTest, EachOrientationTurnsThePictureUpright) {
  struct Case {
    int orientation, width, height;
    int x, y;  // where stored pixel (0, 0) is seen, top-down
  };
  const Case cases[] = {{1, 2, 3, 0, 0}, {2, 2, 3, 1, 0}, {3, 2, 3, 1, 2}, {4, 2, 3, 0, 2},
                        {5, 3, 2, 0, 0}, {6, 3, 2, 2, 0}, {7, 3, 2, 2, 1}, {8, 3, 2, 0, 1}};
  for (const Case& c : cases) {
    PixelImage image;
    image.width = 2, image.height = 3, image.bitsPerPixel = 24, image.rowLength = 8;
    image.pixels.assign(24, 0);
    image.pixels[2 * 8] = 99;  // stored top-left: the last row in memory
    applyOrientation(image, c.orientation);
    ASSERT_EQ((std::vector<int>{image.width, image.height}), (std::vector<int>{c.width, c.height})) << c.orientation;
    const std::size_t at = std::size_t(image.height - 1 - c.y) * std::size_t(image.rowLength) + std::size_t(c.x) * 3;
    EXPECT_EQ(image.pixels[at], 99) << c.orientation;
  }
}

// Where stored pixel (0, 0) of a 3 x 2 picture is seen once turned.
struct Seen {
  int orientation, width, height, x, y;
};
constexpr Seen kSeen[] = {{1, 3, 2, 0, 0}, {2, 3, 2, 2, 0}, {3, 3, 2, 2, 1}, {4, 3, 2, 0, 1},
                          {5, 2, 3, 0, 0}, {6, 2, 3, 1, 0}, {7, 2, 3, 1, 2}, {8, 2, 3, 0, 2}};

// A PNG's eXIf chunk turns it upright as a JPEG's APP1 does: the probe
// gives the upright size, and colour rows, packed palette indices and
// interlaced rows all come out turned.
TEST_F(ImageTest, APngsExifOrientationTurnsItUpright) {
  auto picture = [](int colorType, int bits, bool interlaced, int orientation) {
    PngPicture p{3, 2, colorType, bits, interlaced};
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
      p.palette = {{10, 10, 250}, {250, 10, 10}};
      p.rows = {packRow({1, 0, 0}, bits), packRow({0, 0, 0}, bits)};
    } else {
      p.rows = {{250, 10, 10, 10, 10, 250, 10, 10, 250}, {10, 10, 250, 10, 10, 250, 10, 10, 250}};
    }
    const ImageBytes app1 = exif(orientation, orientation % 2 == 0);
    p.exif.assign(app1.begin() + 6, app1.end());  // the TIFF block alone
    return encodePng(p);
  };
  struct Layout {
    const char* name;
    int colorType, bits;
    bool interlaced;
  };
  for (const Layout& l : {Layout{"rgb", PNG_COLOR_TYPE_RGB, 8, false}, Layout{"palette2", PNG_COLOR_TYPE_PALETTE, 2, false},
                          Layout{"interlaced", PNG_COLOR_TYPE_RGB, 8, true}}) {
    for (const Seen& c : kSeen) {
      SCOPED_TRACE(std::string(l.name) + " orientation " + std::to_string(c.orientation));
      resetLibrary();
      store({{"turned.png", picture(l.colorType, l.bits, l.interlaced, c.orientation)}});
      std::int32_t width = 0, height = 0, depth = 0;
      EXPECT_EQ(probePng(module, "turned.png", width, height, depth), kImageOk);
      EXPECT_EQ((std::vector<int>{width, height}), (std::vector<int>{c.width, c.height}));
      PixelBuffer pixels;
      ASSERT_TRUE(loadPngPixels(module, "turned.png", pixels, width, height));
      ASSERT_EQ((std::vector<int>{width, height}), (std::vector<int>{c.width, c.height}));
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const unsigned char* p = pixels.data() + (std::size_t(height - 1 - y) * std::size_t(width) + std::size_t(x)) * 4;
          EXPECT_EQ(p[2], x == c.x && y == c.y ? 250 : 10) << x << "," << y;  // red only where stored (0, 0) went
        }
    }
  }
}

}  // namespace
}  // namespace wavenel::test
