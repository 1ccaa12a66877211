#include <gtest/gtest.h>

#include "image_test_support.h"

namespace wavenel::test {
namespace {

struct Rgba {
  int r, g, b, a;
};

// The picture every direct-colour case encodes, in 8-bit terms.
Rgba colourAt(int x, int y) { return {40 * x + 10, 50 * y + 20, (x * y * 13 + 7) & 255, 255 - 30 * x}; }

constexpr int kWidth = 5;  // odd, so that rows need padding
constexpr int kHeight = 3;

struct ColourCase {
  const char* name;
  int colorType;
  int bitDepth;
  int bitsPerPixel;  // of the decoded rows
  int headerBitsPerPixel;
};

void putSample(ImageBytes& row, int value, int depth) {
  if (depth == 16) {
    row.push_back(static_cast<unsigned char>(value));  // v * 257: both bytes v
    row.push_back(static_cast<unsigned char>(value));
  } else {
    row.push_back(static_cast<unsigned char>(value));
  }
}

// A grey level of the picture at depth bits, and its 8-bit value.
int greyLevel(int x, int y, int depth) { return depth >= 8 ? colourAt(x, y).r : (x + 2 * y) % (1 << depth); }
int greyValue(int x, int y, int depth) {
  return depth >= 8 ? colourAt(x, y).r : greyLevel(x, y, depth) * 255 / ((1 << depth) - 1);
}

PngPicture pictureFor(const ColourCase& c) {
  PngPicture p{kWidth, kHeight, c.colorType, c.bitDepth};
  for (int y = 0; y < kHeight; ++y) {
    ImageBytes row;
    std::vector<int> levels;
    for (int x = 0; x < kWidth; ++x) {
      Rgba v = colourAt(x, y);
      switch (c.colorType) {
        case PNG_COLOR_TYPE_GRAY: levels.push_back(greyLevel(x, y, c.bitDepth)); break;
        case PNG_COLOR_TYPE_GRAY_ALPHA: putSample(row, v.r, c.bitDepth); putSample(row, v.a, c.bitDepth); break;
        case PNG_COLOR_TYPE_RGB: for (int s : {v.r, v.g, v.b}) putSample(row, s, c.bitDepth); break;
        default: for (int s : {v.r, v.g, v.b, v.a}) putSample(row, s, c.bitDepth); break;
      }
    }
    if (c.colorType == PNG_COLOR_TYPE_GRAY) {
      if (c.bitDepth == 16) for (int l : levels) putSample(row, l, 16);
      else row = packRow(levels, c.bitDepth);
    }
    p.rows.push_back(row);
  }
  return p;
}

// The 32-bit pixel the loader must give for (x, y) of the picture.
std::vector<unsigned char> expectedPixel(const ColourCase& c, int x, int y) {
  Rgba v = colourAt(x, y);
  switch (c.colorType) {
    case PNG_COLOR_TYPE_GRAY: {
      auto g = static_cast<unsigned char>(greyValue(x, y, c.bitDepth));
      return {g, g, g, 255};
    }
    case PNG_COLOR_TYPE_GRAY_ALPHA: {
      auto g = static_cast<unsigned char>(v.r);
      return {g, g, g, static_cast<unsigned char>(v.a)};
    }
    case PNG_COLOR_TYPE_RGB:
      return {static_cast<unsigned char>(v.b), static_cast<unsigned char>(v.g), static_cast<unsigned char>(v.r), 255};
    default:
      return {static_cast<unsigned char>(v.b), static_cast<unsigned char>(v.g), static_cast<unsigned char>(v.r),
              static_cast<unsigned char>(v.a)};
  }
}

const ColourCase kColourCases[] = {
    {"rgb8", PNG_COLOR_TYPE_RGB, 8, 24, 24},
    {"rgba8", PNG_COLOR_TYPE_RGBA, 8, 32, 32},
    {"grey8", PNG_COLOR_TYPE_GRAY, 8, 8, 8},
    // Uncommon layouts, brought to 8-bit samples.
    {"grey1", PNG_COLOR_TYPE_GRAY, 1, 8, 8},
    {"grey2", PNG_COLOR_TYPE_GRAY, 2, 8, 8},
    {"grey4", PNG_COLOR_TYPE_GRAY, 4, 8, 8},
    {"grey16", PNG_COLOR_TYPE_GRAY, 16, 8, 8},
    {"greyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 32, 32},
    {"greyAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, 32, 32},
    {"rgb16", PNG_COLOR_TYPE_RGB, 16, 24, 24},
    {"rgba16", PNG_COLOR_TYPE_RGBA, 16, 32, 32},
};

class PngColourTest : public ImageTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(PngColourTest, DecodesToPaddedBottomUpRowsAndConvertsEveryPixel) {
  const ColourCase& c = GetParam();
  ImageBytes png = encodePng(pictureFor(c));
  ASSERT_FALSE(png.empty());
  store({{"pic.png", png}});

  PixelImage image;
  ASSERT_EQ(decodePng(module, "pic.png", image), kImageOk);
  EXPECT_EQ(image.width, kWidth);
  EXPECT_EQ(image.height, kHeight);
  EXPECT_EQ(image.paletteCount, 0);
  EXPECT_EQ(image.bitsPerPixel, c.bitsPerPixel);
  EXPECT_EQ(image.headerBitsPerPixel, c.headerBitsPerPixel);
  EXPECT_EQ(image.rowLength, static_cast<int>(alignTo4(kWidth * c.bitsPerPixel / 8)));
  EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(image.rowLength * kHeight));
  // The grey ramp stands in the palette of every non-palette picture.
  EXPECT_EQ(image.palette[77].blue, 77);
  EXPECT_EQ(image.palette[77].reserved, 77);

  PixelBuffer pixels;
  std::int32_t width = -1, height = -1;
  ASSERT_TRUE(loadPngPixels(module, "pic.png", pixels, width, height));
  ASSERT_EQ(width, kWidth);
  ASSERT_EQ(height, kHeight);
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
  for (int row = 0; row < kHeight; ++row) {
    for (int x = 0; x < kWidth; ++x) {
      const int y = kHeight - 1 - row;  // the first row in memory is the bottom one
      const unsigned char* p = pixels.data() + (row * kWidth + x) * 4;
      EXPECT_EQ(std::vector<unsigned char>(p, p + 4), expectedPixel(c, x, y)) << "x " << x << " y " << y;
    }
  }
}

TEST_P(PngColourTest, ScreenBitmapIsTopRowFirstAndOpaque) {
  const ColourCase& c = GetParam();
  store({{"pic.PNG", encodePng(pictureFor(c))}});
  std::optional<Bitmap> bitmap;
  ASSERT_EQ(loadPngBitmap(module, "pic.PNG", bitmap), 1);
  ASSERT_EQ(bitmap->width(), kWidth);
  ASSERT_EQ(bitmap->height(), kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::vector<unsigned char> e = expectedPixel(c, x, y);
      EXPECT_EQ(bitmap->pixel(x, y), argb(255, e[2], e[1], e[0])) << "x " << x << " y " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ColourTypes, PngColourTest, ::testing::ValuesIn(kColourCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct PaletteCase {
  int bits;
  int width;
};

png_color paletteColour(int i) {
  return {static_cast<png_byte>(i), static_cast<png_byte>(255 - i), static_cast<png_byte>((i * 7) & 255)};
}

int indexAt(int x, int y, int bits) { return (x + 3 * y) % (1 << bits); }

PngPicture palettePicture(const PaletteCase& c, int height, bool interlaced) {
  PngPicture p{c.width, height, PNG_COLOR_TYPE_PALETTE, c.bits, interlaced};
  for (int i = 0; i < (1 << c.bits); ++i) p.palette.push_back(paletteColour(i));
  for (int y = 0; y < height; ++y) {
    std::vector<int> indices;
    for (int x = 0; x < c.width; ++x) indices.push_back(indexAt(x, y, c.bits));
    p.rows.push_back(packRow(indices, c.bits));
  }
  return p;
}

class PngPaletteTest : public ImageTest, public ::testing::WithParamInterface<PaletteCase> {};

TEST_P(PngPaletteTest, KeepsPackedIndicesInAlignedRowsAndConvertsEachPixel) {
  const PaletteCase& c = GetParam();
  const int height = 3;
  store({{"pal.png", encodePng(palettePicture(c, height, false))}});

  PixelImage image;
  ASSERT_EQ(decodePng(module, "pal.png", image), kImageOk);
  EXPECT_EQ(image.paletteCount, 1 << c.bits);
  EXPECT_EQ(image.bitsPerPixel, c.bits);
  EXPECT_EQ(image.headerBitsPerPixel, c.bits);
  const std::size_t packed = (static_cast<std::size_t>(c.width * c.bits) + 7) / 8;
  ASSERT_EQ(image.rowLength, static_cast<int>(alignTo4(packed)));
  for (int row = 0; row < height; ++row) {
    std::vector<int> indices;
    for (int x = 0; x < c.width; ++x) indices.push_back(indexAt(x, height - 1 - row, c.bits));
    const unsigned char* start = image.pixels.data() + row * image.rowLength;
    EXPECT_EQ(ImageBytes(start, start + packed), packRow(indices, c.bits)) << "row " << row;
  }
  const png_color last = paletteColour(image.paletteCount - 1);
  const PaletteEntry& e = image.palette[static_cast<std::size_t>(image.paletteCount - 1)];
  EXPECT_EQ((std::vector<int>{e.blue, e.green, e.red, e.reserved}), (std::vector<int>{last.blue, last.green, last.red, 0}));
  if (c.bits < 8) {
    EXPECT_EQ(image.palette[200].red, 200);  // the grey ramp beyond the file's entries
  }

  PixelBuffer pixels;
  std::int32_t width = 0, h = 0;
  ASSERT_TRUE(loadPngPixels(module, "pal.png", pixels, width, h));
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(c.width * height * 4));
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < c.width; ++x) {
      png_color colour = paletteColour(indexAt(x, height - 1 - row, c.bits));
      const unsigned char* p = pixels.data() + (row * c.width + x) * 4;
      EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{colour.blue, colour.green, colour.red, 255}))
          << "x " << x << " row " << row;
    }
  }
}

TEST_P(PngPaletteTest, InterlacedPictureGivesTheRowsOfItsTwin) {
  const PaletteCase& c = GetParam();
  store({{"plain.png", encodePng(palettePicture(c, 9, false))}, {"laced.png", encodePng(palettePicture(c, 9, true))}});
  PixelImage plain, laced;
  ASSERT_EQ(decodePng(module, "plain.png", plain), kImageOk);
  ASSERT_EQ(decodePng(module, "laced.png", laced), kImageOk);
  EXPECT_EQ(plain.pixels, laced.pixels);
}

TEST_P(PngPaletteTest, ScreenBitmapShowsThePaletteColours) {
  const PaletteCase& c = GetParam();
  store({{"pal.png", encodePng(palettePicture(c, 2, false))}});
  std::optional<Bitmap> bitmap;
  ASSERT_EQ(loadPngBitmap(module, "pal.png", bitmap), 1);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < c.width; ++x) {
      png_color colour = paletteColour(indexAt(x, y, c.bits));
      EXPECT_EQ(bitmap->pixel(x, y), argb(255, colour.red, colour.green, colour.blue));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, PngPaletteTest, ::testing::Values(PaletteCase{1, 10}, PaletteCase{2, 7},
                                                                   PaletteCase{4, 5}, PaletteCase{8, 3}),
                         [](const auto& info) { return "bits" + std::to_string(info.param.bits); });

TEST_F(ImageTest, InterlacedColourPictureGivesTheRowsOfItsTwin) {
  for (const ColourCase& c : {kColourCases[0], kColourCases[1]}) {
    resetLibrary();
    PngPicture p = pictureFor(c);
    ImageBytes plain = encodePng(p);
    p.interlaced = true;
    store({{"plain.png", plain}, {"laced.png", encodePng(p)}});
    PixelImage a, b;
    ASSERT_EQ(decodePng(module, "plain.png", a), kImageOk);
    ASSERT_EQ(decodePng(module, "laced.png", b), kImageOk);
    EXPECT_EQ(a.pixels, b.pixels) << c.name;
    PixelBuffer pixelsA, pixelsB;
    std::int32_t width = 0, height = 0;
    ASSERT_TRUE(loadPngPixels(module, "plain.png", pixelsA, width, height));
    ASSERT_TRUE(loadPngPixels(module, "laced.png", pixelsB, width, height));
    EXPECT_EQ(pixelsA, pixelsB) << c.name;
  }
}

TEST_F(ImageTest, PngProbeReportsSizeAndBitsPerSample) {
  store({{"pal8.png", encodePng(palettePicture({8, 3}, 2, false))},
         {"rgb16.png", encodePng(pictureFor(kColourCases[9]))},
         {"grey1.png", encodePng(pictureFor(kColourCases[3]))}});
  struct Probe {
    const char* name;
    int depth;
    int width;
    int height;
  };
  for (Probe p : {Probe{"pal8.png", 8, 3, 2}, Probe{"rgb16.png", 16, kWidth, kHeight}, Probe{"grey1.png", 1, kWidth, kHeight}}) {
    std::int32_t width = 0, height = 0, depth = 0;
    EXPECT_EQ(probePng(module, p.name, width, height, depth), kImageOk) << p.name;
    EXPECT_EQ((std::vector<int>{width, height, depth}), (std::vector<int>{p.width, p.height, p.depth})) << p.name;
  }
}

}  // namespace
}  // namespace wavenel::test
