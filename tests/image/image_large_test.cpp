// Pictures over the decoders' size are decoded scaled down, with bounded
// memory; pictures of a size no photo has are refused with the reason in
// the debug log; chunks claiming huge lengths cost no memory.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "image_test_support.h"

namespace wavenel::test {
namespace {

// Runs body in a child process and returns by how much the child's peak
// resident memory grew while it ran (bytes), or -1 if the child failed.
long long peakGrowth(const std::function<void()>& body) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    body();
    ::getrusage(RUSAGE_SELF, &after);
    const long long grown = (after.ru_maxrss - before.ru_maxrss) * 1024LL;
    const bool written = ::write(pipeEnds[1], &grown, sizeof grown) == sizeof grown;
    ::_exit(written ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  long long grown = -1;
  if (::read(pipeEnds[0], &grown, sizeof grown) != sizeof grown) grown = -1;
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? grown : -1;
}

ImageBytes rgbPng(int width, int height, bool interlaced, const std::function<ImageBytes(int x, int y)>& pixel) {
  PngPicture p{width, height, PNG_COLOR_TYPE_RGB, 8, interlaced};
  for (int y = 0; y < height; ++y) {
    ImageBytes row;
    for (int x = 0; x < width; ++x) {
      const ImageBytes rgb = pixel(x, y);
      row.insert(row.end(), rgb.begin(), rgb.end());
    }
    p.rows.push_back(row);
  }
  return encodePng(p);
}

// The picture with a chunk spliced in before its IEND (after its data).
ImageBytes withChunkAtEnd(ImageBytes png, const std::string& tag, const ImageBytes& data) {
  ImageBytes end(png.end() - 12, png.end());
  png.resize(png.size() - 12);
  appendChunk(png, tag, data);
  png.insert(png.end(), end.begin(), end.end());
  return png;
}

// Signature, IHDR and a chunk header claiming length bytes with only a
// few of them present: the 66-byte kind of file.
ImageBytes claimingChunk(const ImageBytes& valid, const std::string& tag, std::uint32_t length, bool afterData) {
  ImageBytes png;
  if (afterData) {
    png.assign(valid.begin(), valid.end() - 12);  // up to IEND
  } else {
    png.assign(valid.begin(), valid.begin() + 33);  // signature and IHDR
  }
  putBig32(png, length);
  png.insert(png.end(), tag.begin(), tag.end());
  for (char c : std::string("Comment\0text that goes on", 25)) png.push_back(static_cast<unsigned char>(c));
  return png;
}

class LargeImageTest : public ImageTest {
 protected:
  DebugCapture log;
};

TEST_F(LargeImageTest, ChunksClaimingAGigabyteCostNoMemory) {
  const ImageBytes valid = rgbPng(3, 2, false, [](int x, int y) { return ImageBytes{std::uint8_t(x * 80), std::uint8_t(y * 90), 7}; });
  for (const char* tag : {"tEXt", "zTXt", "iTXt", "sPLT", "iCCP", "abCd"}) {
    for (bool afterData : {false, true}) {
      const std::string what = std::string(tag) + (afterData ? " after the data" : " before the data");
      const ImageBytes png = claimingChunk(valid, tag, 1'000'000'000u, afterData);
      writeFile(dir / "claiming.png", png);
      store({{"claiming.png", png}});
      const std::string loose = (dir / "claiming.png").string();
      const long long grown = peakGrowth([&] {
        for (const std::string& name : {loose, std::string("claiming.png")}) {
          std::int32_t width = 0, height = 0, depth = 0;
          probePng(module, name, width, height, depth);
          PixelImage image;
          decodePng(module, name, image);
          PixelBuffer pixels;
          loadPngPixels(module, name, pixels, width, height);
        }
      });
      EXPECT_GE(grown, 0) << what;
      EXPECT_LT(grown, 64LL << 20) << what;
    }
  }
}

TEST_F(LargeImageTest, TextChunksAreSkippedAndThePictureStillDecodes) {
  const ImageBytes plain = rgbPng(5, 4, false, [](int x, int y) { return ImageBytes{std::uint8_t(x * 50), std::uint8_t(y * 60), 99}; });
  const std::string text("Comment\0a comment", 17);
  ImageBytes tagged = withChunkAtEnd(plain, "tEXt", ImageBytes(text.begin(), text.end()));
  const ImageBytes head(tagged.begin(), tagged.begin() + 33);
  ImageBytes early = head;
  appendChunk(early, "tEXt", ImageBytes(text.begin(), text.end()));
  early.insert(early.end(), tagged.begin() + 33, tagged.end());
  store({{"plain.png", plain}, {"tagged.png", tagged}, {"early.png", early}});
  PixelBuffer expected, pixels;
  std::int32_t width = 0, height = 0;
  ASSERT_TRUE(loadPngPixels(module, "plain.png", expected, width, height));
  for (const char* name : {"tagged.png", "early.png"}) {
    ASSERT_TRUE(loadPngPixels(module, name, pixels, width, height)) << name;
    EXPECT_EQ(pixels, expected) << name;
  }
}

// A phone panorama: over 16384 pixels across. Each 3 x 3 block of the
// file holds one colour, and the reduced picture (a third of it, to stay
// within the bound given) shows it exactly.
TEST_F(LargeImageTest, APanoramaPngIsDecodedScaledDownByWholeBlocks) {
  const int width = 17001, height = 6;
  auto colour = [](int x, int y) { return ImageBytes{std::uint8_t(x / 3 % 251), std::uint8_t(y / 3 * 100), 200}; };
  const ImageBound third{5667, 16384};
  store({{"panorama.png", rgbPng(width, height, false, colour)}});
  PixelBuffer pixels;
  std::int32_t w = 0, h = 0;
  std::optional<ImageSource> source = findPixelSource(module, "panorama.png");
  ASSERT_TRUE(source);
  ASSERT_TRUE(decodePixelSource(*source, "panorama.png", pixels, w, h, third));
  EXPECT_EQ((std::vector<int>{w, h}), (std::vector<int>{5667, 2}));
  for (int x : {0, 1, 100, 5000, 5666}) {
    for (int y : {0, 1}) {
      const unsigned char* p = &pixels[(std::size_t(h - 1 - y) * std::size_t(w) + std::size_t(x)) * 4];
      const ImageBytes c = colour(3 * x, 3 * y);
      EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{200, c[1], c[0], 255})) << x << "," << y;
    }
  }
  EXPECT_NE(log.text().find("panorama.png: libpng warning: Image larger than the decoders' size"), std::string::npos);
}

// Over 64 megapixels with no side over 16384: a palette picture with its
// left and right halves in two colours.
TEST_F(LargeImageTest, APictureOverTheMegapixelsIsDecodedScaledDown) {
  const int width = 9000, height = 8000;
  PngPicture p{width, height, PNG_COLOR_TYPE_PALETTE, 1, false};
  p.palette = {{10, 20, 30}, {200, 150, 100}};
  std::vector<int> indices(width);
  for (int x = 0; x < width; ++x) indices[std::size_t(x)] = x < width / 2 ? 0 : 1;
  p.rows.assign(height, packRow(indices, 1));
  store({{"many.png", encodePng(p)}});
  PixelImage image;
  const long long grown = peakGrowth([&] { decodePng(module, "many.png", image); });
  ASSERT_EQ(decodePng(module, "many.png", image), kImageOk);
  EXPECT_EQ((std::vector<int>{image.width, image.height, image.bitsPerPixel}), (std::vector<int>{4344, 3862, 32}));
  EXPECT_LE(std::int64_t{image.width} * image.height, kScaledImagePixels);
  const unsigned char* bottomLeft = image.pixels.data();
  const unsigned char* bottomRight = image.pixels.data() + (image.width - 1) * 4;
  EXPECT_EQ((std::vector<int>{bottomLeft[0], bottomLeft[1], bottomLeft[2]}), (std::vector<int>{30, 20, 10}));
  EXPECT_EQ((std::vector<int>{bottomRight[0], bottomRight[1], bottomRight[2]}), (std::vector<int>{100, 150, 200}));
  // The reduced picture and one file row, not the 288 MB of the whole one.
  EXPECT_GE(grown, 0);
  EXPECT_LT(grown, 96LL << 20);
}

TEST_F(LargeImageTest, AJpegPanoramaIsDecodedScaledDownByLibjpeg) {
  store({{"panorama.jpg", encodeJpeg(solidJpeg(16400, 16, {40, 140, 240}, JCS_RGB))}});
  PixelBuffer pixels;
  std::int32_t w = 0, h = 0;
  std::optional<ImageSource> source = findPixelSource(module, "panorama.jpg");
  ASSERT_TRUE(source);
  ASSERT_TRUE(decodePixelSource(*source, "panorama.jpg", pixels, w, h, {6150, 100}));
  EXPECT_EQ((std::vector<int>{w, h}), (std::vector<int>{6150, 6}));
  const unsigned char* p = &pixels[(std::size_t(w) * 3 + 77) * 4];
  EXPECT_NEAR(p[0], 240, 3);
  EXPECT_NEAR(p[1], 140, 3);
  EXPECT_NEAR(p[2], 40, 3);
  EXPECT_NE(log.text().find("panorama.jpg: 16400 x 16 pixels, decoded at 3/8"), std::string::npos);
}

// What no photo is: refused, and the debug log says which file and why.
TEST_F(LargeImageTest, SizesNoPhotoHasAreRefusedWithTheReasonLogged) {
  struct Case {
    const char* name;
    ImageBytes bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"wide.png", pngClaiming(70000, 1), "wide.png: libpng warning: Image width exceeds user limit"},
      {"square.png", pngClaiming(40000, 40000), "square.png: libpng error: Image too large: larger than any photo"},
      {"laced.png", rgbPng(16500, 2, true, [](int, int) { return ImageBytes{1, 2, 3}; }),
       "laced.png: libpng error: Interlaced image too large to read scaled down"},
  };
  for (const Case& c : cases) {
    store({{c.name, c.bytes}});
    PixelImage image;
    EXPECT_EQ(decodePng(module, c.name, image), kImageFailed) << c.name;
    EXPECT_TRUE(image.pixels.empty()) << c.name;
    EXPECT_NE(log.text().find(c.reason), std::string::npos) << c.name << "\n" << log.text();
  }
}

}  // namespace
}  // namespace wavenel::test
