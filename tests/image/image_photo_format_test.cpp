// HEIC, AVIF and WebP photos, encoded here with the real encoders: known
// by their first bytes, probed from the header, decoded upright (the
// file's own rotation applied) into bottom-up blue, green, red, alpha
// rows, and within the size asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "image/image_format.h"
#include "image_test_support.h"
#include "photo_fixtures.h"
#include "support/temp_dir.h"

namespace wavenel::test {
namespace {

constexpr RgbPixel kRed{220, 20, 20}, kGreen{20, 200, 40}, kBlue{20, 40, 220}, kWhite{240, 240, 240};

// Quarters told apart by colour: which way up and which way round a
// decoded picture is shows in its corners.
RgbPicture quarters(int w, int h) {
  return RgbPicture(w, h, [w, h](int x, int y) {
    const bool left = x < w / 2, top = y < h / 2;
    return top ? (left ? kRed : kGreen) : (left ? kBlue : kWhite);
  });
}

struct Case {
  const char* name;
  const char* file;  // the name it is saved under
  PictureFormat format;
  std::function<PhotoBytes(const RgbPicture&, Orientation)> encode;
  int tolerance;  // per channel, for lossy coding
};

const Case kCases[] = {
    {"Heic", "photo.HEIC", PictureFormat::Heic,
     [](const RgbPicture& p, Orientation o) { return encodeHeif(p, heif_compression_HEVC, o); }, 40},
    {"Avif", "photo.avif", PictureFormat::Avif,
     [](const RgbPicture& p, Orientation o) { return encodeHeif(p, heif_compression_AV1, o); }, 40},
    {"WebpLossy", "photo.webp", PictureFormat::Webp, [](const RgbPicture& p, Orientation) { return encodeWebp(p, false); },
     40},
    {"WebpLossless", "photo.webp", PictureFormat::Webp,
     [](const RgbPicture& p, Orientation) { return encodeWebp(p, true); }, 0},
    // Browsers save WebP under the name the page gave the picture.
    {"WebpNamedJpg", "photo.jpg", PictureFormat::Webp,
     [](const RgbPicture& p, Orientation) { return encodeWebp(p, true); }, 0},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class PhotoFormatTest : public ImageTest, public ::testing::WithParamInterface<Case> {
 protected:
  // The bytes as a loose file in a folder of the test's own.
  std::string save(const PhotoBytes& bytes) {
    const std::string path = (dir / GetParam().file).string();
    writeFile(path, bytes);
    return path;
  }

  TempDir dir;
};

// Pixel (x, y) of bottom-up blue, green, red, alpha pixels, y counted from the top.
RgbPixel pixelAt(const PixelBuffer& pixels, int width, int height, int x, int y) {
  const unsigned char* p = pixels.data() + (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
  return {p[2], p[1], p[0]};
}

void expectNear(RgbPixel got, RgbPixel want, int tolerance, const std::string& where) {
  EXPECT_NEAR(got.r, want.r, tolerance) << where;
  EXPECT_NEAR(got.g, want.g, tolerance) << where;
  EXPECT_NEAR(got.b, want.b, tolerance) << where;
}

void expectQuarters(const PixelBuffer& pixels, int w, int h, int tolerance) {
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(w) * h * 4);
  expectNear(pixelAt(pixels, w, h, w / 4, h / 4), kRed, tolerance, "top left");
  expectNear(pixelAt(pixels, w, h, 3 * w / 4, h / 4), kGreen, tolerance, "top right");
  expectNear(pixelAt(pixels, w, h, w / 4, 3 * h / 4), kBlue, tolerance, "bottom left");
  expectNear(pixelAt(pixels, w, h, 3 * w / 4, 3 * h / 4), kWhite, tolerance, "bottom right");
  for (std::size_t i = 3; i < pixels.size(); i += 4) ASSERT_EQ(pixels[i], 255) << "opaque";
}

TEST_P(PhotoFormatTest, IsKnownByItsBytesProbedAndDecodedUprightFromFileAndMemory) {
  const PhotoBytes bytes = GetParam().encode(quarters(64, 48), Orientation::Upright);
  ASSERT_FALSE(bytes.empty()) << "the encoder is missing";
  EXPECT_EQ(sniffPictureFormat(bytes), GetParam().format);
  const std::string path = save(bytes);
  store({{std::string("stored-") + GetParam().file, bytes}});
  for (const std::string& name : {path, std::string("stored-") + GetParam().file}) {
    SCOPED_TRACE(name);
    std::optional<ImageSource> source = openImageSource(module, name);
    ASSERT_TRUE(source);
    std::int32_t w = 0, h = 0, bits = 0;
    EXPECT_EQ(probePicture(*source, pictureFormatOf(*source), name, w, h, bits), kImageOk);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(bits, 24);
    std::optional<ImageSource> found = findPixelSource(module, name);
    ASSERT_TRUE(found);
    PixelBuffer pixels;
    ASSERT_TRUE(decodePixelSource(*found, name, pixels, w, h));
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 48);
    expectQuarters(pixels, w, h, GetParam().tolerance);
  }
}

TEST_P(PhotoFormatTest, ComesOutWithinTheSizeAskedForAspectKept) {
  const std::string path = save(GetParam().encode(quarters(64, 48), Orientation::Upright));
  std::optional<ImageSource> source = findPixelSource(module, path);
  ASSERT_TRUE(source);
  PixelBuffer pixels;
  std::int32_t w = 0, h = 0;
  ASSERT_TRUE(decodePixelSource(*source, path, pixels, w, h, ImageBound{16, 16}));
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 12);
  expectQuarters(pixels, w, h, GetParam().tolerance + 10);
}

TEST_P(PhotoFormatTest, ACutShortFileFailsAndLeavesNoPixels) {
  PhotoBytes bytes = GetParam().encode(quarters(64, 48), Orientation::Upright);
  bytes.resize(bytes.size() * 2 / 3);
  const std::string path = save(bytes);
  DebugCapture log;
  std::optional<ImageSource> source = findPixelSource(module, path);
  ASSERT_TRUE(source);
  PixelBuffer pixels(8);
  std::int32_t w = 5, h = 5;
  EXPECT_FALSE(decodePixelSource(*source, path, pixels, w, h)) << w << "x" << h;
  EXPECT_TRUE(pixels.empty());
  EXPECT_NE(log.text().find(path), std::string::npos) << "the reason goes to the debug log";
}

INSTANTIATE_TEST_SUITE_P(Formats, PhotoFormatTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A phone held on its side stores the picture turned and says in the file
// how to turn it back; the picture flies the way it was taken.
TEST_F(ImageTest, AHeifPicturesOwnRotationIsApplied) {
  TempDir dir;
  for (heif_compression_format codec : {heif_compression_HEVC, heif_compression_AV1}) {
    SCOPED_TRACE(codec);
    const PhotoBytes bytes = encodeHeif(quarters(64, 48).turnedAnticlockwise(), codec, Orientation::TurnClockwise);
    ASSERT_FALSE(bytes.empty());
    const std::string path = (dir / "turned.heic").string();
    writeFile(path, bytes);
    std::optional<ImageSource> source = findPixelSource(module, path);
    ASSERT_TRUE(source);
    std::int32_t w = 0, h = 0, bits = 0;
    EXPECT_EQ(probePicture(*source, pictureFormatOf(*source), path, w, h, bits), kImageOk);
    EXPECT_EQ(w, 64) << "the size as shown";
    EXPECT_EQ(h, 48);
    PixelBuffer pixels;
    ASSERT_TRUE(decodePixelSource(*source, path, pixels, w, h));
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 48);
    expectQuarters(pixels, w, h, 40);
  }
}

// A HEIF file's thumbnail stands in for the picture when a small size is
// asked for and it is at least that large; never a smaller one.
TEST_F(ImageTest, AHeifThumbnailLargeEnoughStandsInForASmallSize) {
  TempDir dir;
  const RgbPicture picture = quarters(64, 48);
  const RgbPicture other(64, 48, [](int, int) { return RgbPixel{250, 220, 0}; });
  const std::string path = (dir / "thumbnail.heic").string();
  writeFile(path, encodeHeif(picture, heif_compression_HEVC, Orientation::Upright, false, &other, 32));
  const struct {
    ImageBound bound;
    bool fromThumbnail;
  } cases[] = {{{16, 16}, true}, {{32, 32}, true}, {{40, 40}, false}, {{64, 48}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bound.width);
    std::optional<ImageSource> source = findPixelSource(module, path);
    ASSERT_TRUE(source);
    PixelBuffer pixels;
    std::int32_t w = 0, h = 0;
    ASSERT_TRUE(decodePixelSource(*source, path, pixels, w, h, c.bound));
    EXPECT_EQ(w, c.bound.width);
    EXPECT_EQ(h, c.bound.width * 3 / 4);
    if (c.fromThumbnail) {
      expectNear(pixelAt(pixels, w, h, w / 4, h / 4), RgbPixel{250, 220, 0}, 40, "the thumbnail's colour");
    } else {
      expectQuarters(pixels, w, h, 40);
    }
  }
}

// The size checked before decoding is the header's: a coded picture
// larger than its header says is refused, not shown at its own size.
TEST_F(ImageTest, AHeifPictureLargerThanItsHeaderSaysIsRefused) {
  TempDir dir;
  PhotoBytes bytes = encodeHeif(quarters(64, 48), heif_compression_HEVC);
  // The last size property is the shown picture's (the first may be a
  // coded tile's).
  const std::string box = "ispe";
  const auto at = std::find_end(bytes.begin(), bytes.end(), box.begin(), box.end());
  ASSERT_NE(at, bytes.end());
  // Version and flags, then width and height, big-endian: 16 x 12.
  const unsigned char smaller[] = {0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 12};
  std::copy(std::begin(smaller), std::end(smaller), at + 4);
  const std::string path = (dir / "lying.heic").string();
  writeFile(path, bytes);
  DebugCapture log;
  std::optional<ImageSource> source = findPixelSource(module, path);
  ASSERT_TRUE(source);
  PixelBuffer pixels;
  std::int32_t w = 0, h = 0;
  EXPECT_FALSE(decodePixelSource(*source, path, pixels, w, h)) << w << "x" << h;
  EXPECT_NE(log.text().find("larger than its header says"), std::string::npos) << log.text();
}

TEST_F(ImageTest, APhotosAlphaIsKeptAndReported) {
  TempDir dir;
  const RgbPicture picture = quarters(64, 48);
  const std::pair<std::string, PhotoBytes> files[] = {
      {"alpha.heic", encodeHeif(picture, heif_compression_HEVC, Orientation::Upright, true)},
      {"alpha.webp", encodeWebp(picture, true, true)}};
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const std::string path = (dir / name).string();
    writeFile(path, bytes);
    std::optional<ImageSource> source = findPixelSource(module, path);
    ASSERT_TRUE(source);
    std::int32_t w = 0, h = 0, bits = 0;
    EXPECT_EQ(probePicture(*source, pictureFormatOf(*source), path, w, h, bits), kImageOk);
    EXPECT_EQ(bits, 32);
    PixelBuffer pixels;
    ASSERT_TRUE(decodePixelSource(*source, path, pixels, w, h));
    // Alpha rises from the hoist (0) to the fly (255), on every row.
    for (int y : {0, h - 1}) {
      const std::size_t row = static_cast<std::size_t>(y) * w * 4;
      EXPECT_LE(pixels[row + 3], 20);
      EXPECT_GE(pixels[row + (w - 1) * 4 + 3], 235);
    }
  }
}

// The brands a file's first box lists decide, the major brand first; the
// other formats are left to the name rules.
TEST(PictureFormatTest, FirstBytesTellTheFormat) {
  const auto ftyp = [](const char* major, std::string compatible) {
    std::string box = std::string("\0\0\0", 3) + static_cast<char>(16 + compatible.size()) + "ftyp" + major +
                      std::string(4, '\0') + compatible;
    return PhotoBytes(box.begin(), box.end());
  };
  const auto bytes = [](std::string s) { return PhotoBytes(s.begin(), s.end()); };
  const PhotoBytes cutShort = ftyp("heic", "");
  const std::pair<PhotoBytes, PictureFormat> cases[] = {
      {ftyp("heic", "mif1heic"), PictureFormat::Heic},
      {ftyp("mif1", "heic"), PictureFormat::Heic},
      {ftyp("mif1", "miafavif"), PictureFormat::Avif},
      {ftyp("avis", ""), PictureFormat::Avif},
      {ftyp("msf1", "iso8"), PictureFormat::Heif},
      {ftyp("isom", "mp41"), PictureFormat::Other},  // a video
      {PhotoBytes(cutShort.begin(), cutShort.begin() + 12), PictureFormat::Other},
      {bytes(std::string("RIFF\x10\0\0\0WEBPVP8 ", 16)), PictureFormat::Webp},
      {bytes(std::string("RIFF\x10\0\0\0WAVEfmt ", 16)), PictureFormat::Other},
      {bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR"), PictureFormat::Other},
      {bytes(""), PictureFormat::Other},
  };
  for (const auto& [head, format] : cases) EXPECT_EQ(sniffPictureFormat(head), format) << std::string(head.begin(), head.end());
}

}  // namespace
}  // namespace wavenel::test
