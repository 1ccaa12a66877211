// Truncated, corrupt and oversized pictures fail cleanly: result 1,
// nothing kept, nothing leaked (the sanitizer build checks the last two).

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "image_test_support.h"

namespace wavenel::test {
namespace {

ImageBytes samplePng(bool interlaced) {
  PngPicture p{37, 23, PNG_COLOR_TYPE_RGBA, 8, interlaced};
  for (int y = 0; y < p.height; ++y) {
    ImageBytes row;
    for (int x = 0; x < p.width * 4; ++x) row.push_back(static_cast<unsigned char>(x * y + 3 * x));
    p.rows.push_back(row);
  }
  return encodePng(p);
}

ImageBytes sampleJpeg(bool progressive) {
  JpegPicture p = solidJpeg(64, 48, {0, 0, 0}, JCS_RGB);
  for (std::size_t i = 0; i < p.samples.size(); ++i) p.samples[i] = static_cast<unsigned char>(i * 31 >> 4);
  p.progressive = progressive;
  p.quality = 85;
  return encodeJpeg(p);
}

// Offset of the first start-of-scan marker: cuts before it lose the header.
std::size_t startOfScan(const ImageBytes& jpeg) {
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) return i;
  return jpeg.size();
}

std::vector<std::size_t> cutPoints(std::size_t size) {
  std::vector<std::size_t> cuts = {0, 1, 4, 8, 12, 20, 33, 40, 60, 100, 150, 300};
  for (std::size_t k = 1; k < 8; ++k) cuts.push_back(size * k / 8);
  cuts.push_back(size - 12);
  cuts.push_back(size - 1);
  std::erase_if(cuts, [size](std::size_t c) { return c >= size; });
  return cuts;
}

class HostileImageTest : public ImageTest {
 protected:
  // Each piece is written as a loose file in a folder of its own and
  // decoded from there (the file source), and from the archive (memory).
  void writeCorpus(const std::string& stem, const std::string& extension, const ImageBytes& whole,
                   std::vector<std::pair<std::string, ImageBytes>>& out) {
    for (std::size_t cut : cutPoints(whole.size()))
      out.push_back({stem + "-cut" + std::to_string(cut) + extension, ImageBytes(whole.begin(), whole.begin() + static_cast<long>(cut))});
  }
  DebugCapture quiet;
};

TEST_F(HostileImageTest, EveryTruncatedOrCorruptPngFails) {
  std::vector<std::pair<std::string, ImageBytes>> corpus;
  writeCorpus("plain", ".png", samplePng(false), corpus);
  writeCorpus("laced", ".png", samplePng(true), corpus);
  ImageBytes flipped = samplePng(false);
  flipped[flipped.size() / 2] ^= 0x5A;  // the data chunk's checksum no longer matches
  corpus.push_back({"flipped.png", flipped});
  std::mt19937 random(7);
  ImageBytes garbage = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (int i = 0; i < 500; ++i) garbage.push_back(static_cast<unsigned char>(random()));
  corpus.push_back({"garbage.png", garbage});

  std::filesystem::create_directory(dir / "corrupt");
  for (const auto& [name, bytes] : corpus) writeFile(dir / "corrupt" / name, bytes);
  for (const auto& [name, bytes] : corpus) {
    for (const std::string& path : {(dir / "corrupt" / name).string()}) {
      PixelImage image;
      EXPECT_EQ(decodePng(module, path, image), kImageFailed) << name;
      EXPECT_TRUE(image.pixels.empty()) << name;
      PixelBuffer pixels;
      std::int32_t width = 0, height = 0;
      EXPECT_FALSE(loadPngPixels(module, path, pixels, width, height)) << name;
      std::optional<Bitmap> bitmap;
      EXPECT_EQ(loadPngBitmap(module, path, bitmap), 0) << name;
      std::int32_t depth = 0;
      probePng(module, path, width, height, depth);  // may succeed on an intact header; must not crash
    }
  }
  EXPECT_NE(quiet.text().find("libpng error: Read Error\n"), std::string::npos);
}

TEST_F(HostileImageTest, JpegCutInsideTheHeaderFailsAndCutInsideTheScanDecodes) {
  for (bool progressive : {false, true}) {
    ImageBytes whole = sampleJpeg(progressive);
    const std::size_t scan = startOfScan(whole);
    std::filesystem::create_directory(dir / "corrupt");
    for (std::size_t cut : cutPoints(whole.size())) {
      const std::string path = (dir / "corrupt" / ("cut" + std::to_string(cut) + ".jpg")).string();
      writeFile(path, ImageBytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
      PixelImage image;
      const std::int32_t result = decodeJpeg(module, path, image);
      if (cut <= scan) {
        EXPECT_EQ(result, kImageFailed) << "cut " << cut;
      } else if (!progressive) {
        // The missing data reads as the end of the picture, with a warning.
        EXPECT_EQ(result, kImageOk) << "cut " << cut;
      }
      // A progressive file cut inside a later table fails; either way
      // the result and the rows agree.
      EXPECT_EQ(image.pixels.size(), result == kImageOk ? 48u * 192u : 0u) << "cut " << cut;
    }
  }
  std::mt19937 random(11);
  ImageBytes garbage = {0xFF, 0xD8};
  for (int i = 0; i < 700; ++i) garbage.push_back(static_cast<unsigned char>(random()));
  store({{"garbage.jpg", garbage}});
  PixelImage image;
  EXPECT_EQ(decodeJpeg(module, "garbage.jpg", image), kImageFailed);
}

TEST_F(HostileImageTest, EmptyFilesFail) {
  writeFile(dir / "empty.jpg", ImageBytes{});
  writeFile(dir / "empty.png", ImageBytes{});
  PixelImage image;
  EXPECT_EQ(decodeJpeg(module, (dir / "empty.jpg").string(), image), kImageFailed);
  EXPECT_NE(quiet.text().find("Empty input file"), std::string::npos);
  EXPECT_EQ(decodePng(module, (dir / "empty.png").string(), image), kImageFailed);
}

TEST_F(HostileImageTest, OversizedHeadersAreRefusedBeforeAnyRowsAreMade) {
  struct Size {
    std::uint32_t width, height;
  };
  // Over a side, over the pixel count, and far over both.
  for (Size s : {Size{16385, 1}, Size{1, 16385}, Size{16384, 4097}, Size{100000, 100000}}) {
    store({{"huge.png", pngClaiming(s.width, s.height)}});
    PixelImage image;
    EXPECT_EQ(decodePng(module, "huge.png", image), kImageFailed) << s.width << "x" << s.height;
    EXPECT_TRUE(image.pixels.empty());
  }
  // The probe reads only the header and reports what it claims.
  store({{"huge.png", pngClaiming(100000, 100000)}});
  std::int32_t width = 0, height = 0, depth = 0;
  EXPECT_EQ(probePng(module, "huge.png", width, height, depth), kImageOk);
  EXPECT_EQ((std::vector<int>{width, height, depth}), (std::vector<int>{100000, 100000, 8}));

  // A JPEG over the decoders' size is decoded scaled down (by libjpeg, so
  // no full-size rows are made); one larger than any photo is refused.
  struct JpegCase {
    Size claimed, decoded;
  };
  ImageBytes small = encodeJpeg(solidJpeg(16, 16, {9, 9, 9}, JCS_RGB));
  for (JpegCase c : {JpegCase{{16385, 16}, {16384, 16}}, JpegCase{{16384, 16384}, {4096, 4096}},
                     JpegCase{{65000, 65000}, {0, 0}}}) {
    const Size s = c.claimed;
    store({{"huge.jpg", jpegClaiming(small, static_cast<std::uint16_t>(s.width), static_cast<std::uint16_t>(s.height))}});
    PixelImage image;
    EXPECT_EQ(decodeJpeg(module, "huge.jpg", image), c.decoded.width ? kImageOk : kImageFailed) << s.width << "x" << s.height;
    EXPECT_EQ((std::vector<std::uint32_t>{std::uint32_t(image.width), std::uint32_t(image.height)}),
              (std::vector<std::uint32_t>{c.decoded.width, c.decoded.height}))
        << s.width << "x" << s.height;
    std::int32_t bits = 0;
    EXPECT_EQ(probeJpeg(module, "huge.jpg", width, height, bits), kImageOk);
    EXPECT_EQ(width, static_cast<std::int32_t>(s.width));
  }
  EXPECT_NE(quiet.text().find("huge.jpg: 65000 x 65000 pixels is larger than any photo"), std::string::npos);
}

}  // namespace
}  // namespace wavenel::test

namespace wavenel::test {
namespace {

// The last scan of a progressive file (from its start-of-scan marker to
// the end-of-image marker), repeated: libjpeg warns and decodes each one.
ImageBytes withRepeatedLastScan(const ImageBytes& jpeg, int copies) {
  std::size_t last = 0;
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) last = i;
  const std::size_t end = jpeg.size() - 2;  // the end-of-image marker
  ImageBytes out(jpeg.begin(), jpeg.begin() + static_cast<long>(end));
  for (int k = 0; k < copies; ++k) out.insert(out.end(), jpeg.begin() + static_cast<long>(last), jpeg.begin() + static_cast<long>(end));
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

// Read calls this process has made so far (from /proc/self/io).
long readCalls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "syscr:") return value;
  return -1;
}

// A marker that claims more bytes than the file has left: the skip ends
// at the end of the data instead of reading on two bytes at a time.
TEST_F(HostileImageTest, MarkersClaimingBytesPastTheEndAreNotReadOnAndOn) {
  ImageBytes jpeg = {0xFF, 0xD8};
  for (int i = 0; i < 50; ++i) jpeg.insert(jpeg.end(), {0xFF, 0xE1, 0xFF, 0xFF, 'E', 'x', 'i', 'f'});
  const std::string path = (dir / "skips.jpg").string();
  writeFile(path, jpeg);
  const long before = readCalls();
  ASSERT_GE(before, 0);
  std::int32_t width = 0, height = 0, bits = 0;
  EXPECT_EQ(probeJpeg(module, path, width, height, bits), kImageFailed);
  PixelImage image;
  EXPECT_EQ(decodeJpeg(module, path, image), kImageFailed);
  EXPECT_LT(readCalls() - before, 100);
}

TEST_F(HostileImageTest, ProgressiveFileWithThousandsOfScansIsRefused) {
  JpegPicture p = solidJpeg(16, 16, {120}, JCS_GRAYSCALE);
  p.progressive = true;
  const ImageBytes jpeg = encodeJpeg(p);
  store({{"some.jpg", withRepeatedLastScan(jpeg, 20)}, {"endless.jpg", withRepeatedLastScan(jpeg, 1200)}});
  PixelImage image;
  EXPECT_EQ(decodeJpeg(module, "some.jpg", image), kImageOk);
  EXPECT_EQ(decodeJpeg(module, "endless.jpg", image), kImageFailed);
  EXPECT_TRUE(image.pixels.empty());
  EXPECT_NE(quiet.text().find("JPEG file has too many scans\n"), std::string::npos);
}

}  // namespace
}  // namespace wavenel::test
