// Our own DXT coding held against libsquish, which the Linux build uses:
// the same pixels from the same blocks, and encodings nearly as close.
#include <png.h>
#include <squish.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "library/flag_archive.h"
#include "platform/dxt/block_codec.h"
#include "test_pictures.h"

namespace wavenel {
namespace {

constexpr FormatKind kKinds[] = {FormatKind::Dxt1, FormatKind::Dxt3, FormatKind::Dxt5};

int squishFlags(FormatKind kind) {
  return kind == FormatKind::Dxt1 ? squish::kDxt1 : kind == FormatKind::Dxt3 ? squish::kDxt3 : squish::kDxt5;
}

std::string nameOf(FormatKind kind) {
  return kind == FormatKind::Dxt1 ? "DXT1" : kind == FormatKind::Dxt3 ? "DXT3" : "DXT5";
}

// Random bytes are every kind of block: either colour order (DXT1's three
// colours and transparent black half the time), either alpha palette.
TEST(DxtSquishComparisonTest, RandomBlocksDecodeToTheSamePixels) {
  std::mt19937 random(17);
  for (FormatKind kind : kKinds) {
    SCOPED_TRACE(nameOf(kind));
    int threeColour = 0, mismatches = 0;
    for (int n = 0; n < 20000; ++n) {
      std::uint8_t block[16];
      for (std::uint8_t& b : block) b = std::uint8_t(random());
      // Now and then equal endpoints, which random words seldom are.
      std::uint8_t* colours = kind == FormatKind::Dxt1 ? block : block + 8;
      if (n % 64 == 0) colours[2] = colours[0], colours[3] = colours[1];
      if (n % 64 == 1 && kind == FormatKind::Dxt5) block[1] = block[0];
      std::uint8_t theirs[64];
      squish::Decompress(theirs, block, squishFlags(kind));
      const dxt::BlockPixels ours = dxt::decodeBlock(kind, block);
      if (!std::equal(ours.begin(), ours.end(), theirs)) ++mismatches;
      threeColour += kind == FormatKind::Dxt1 && (block[0] | block[1] << 8) <= (block[2] | block[3] << 8);
    }
    EXPECT_EQ(mismatches, 0);
    if (kind == FormatKind::Dxt1) {
      EXPECT_GT(threeColour, 5000);
    }
  }
}

// A level whose sides are no multiple of 4: the blocks' pixels outside
// it are dropped alike.
TEST(DxtSquishComparisonTest, ALevelOfOddSizeDecodesToTheSamePixels) {
  const std::uint32_t width = 13, height = 7;
  std::mt19937 random(5);
  for (FormatKind kind : kKinds) {
    SCOPED_TRACE(nameOf(kind));
    std::vector<std::uint8_t> blocks(formatLevelSize(kind, width, height));
    for (std::uint8_t& b : blocks) b = std::uint8_t(random());
    std::vector<std::uint8_t> ours(width * height * 4), theirs(width * height * 4);
    dxt::decodeLevel(kind, blocks.data(), width, height, ours.data());
    squish::DecompressImage(theirs.data(), int(width), int(height), blocks.data(), squishFlags(kind));
    EXPECT_EQ(ours, theirs);
  }
}

// A stored PNG file of the delivered flag archive, as RGBA.
test::RgbaPicture archivedFlag(const std::string& name) {
  loadArchive(WAVENEL_FLAG_ARCHIVE);
  const int index = findArchiveFile(name);
  if (index < 0) return {};
  const std::optional<std::vector<unsigned char>> bytes = readArchiveFile(index);
  if (!bytes) return {};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes->data(), bytes->size())) return {};
  image.format = PNG_FORMAT_RGBA;
  test::RgbaPicture picture{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) return {};
  return picture;
}

test::CodingError errorOf(FormatKind kind, const test::RgbaPicture& picture, bool squished) {
  std::vector<std::uint8_t> blocks(formatLevelSize(kind, picture.width, picture.height));
  std::vector<std::uint8_t> out(picture.rgba.size());
  if (squished) {
    squish::CompressImage(picture.rgba.data(), int(picture.width), int(picture.height), blocks.data(),
                          squishFlags(kind));
  } else {
    dxt::encodeLevel(kind, picture.rgba.data(), picture.width, picture.height, blocks.data());
  }
  dxt::decodeLevel(kind, blocks.data(), picture.width, picture.height, out.data());
  return test::codingError(kind, picture, out);
}

// libsquish fits a block's colours by trying every ordered split of them
// (its cluster fit, weighting green above red above blue); ours is a line
// fit refined by least squares and single steps. Ours may leave at most 5%
// more colour error (root mean square) than libsquish on each picture:
// measured, at most 2.4% more (the gradient) and less on the flag, where
// libsquish's weighting costs plain error; a fit without the single steps
// is 5.2% above on the gradient, so the bound holds the refinement to its
// work. Alpha comes from the same palettes by the same rules: as little.
TEST(DxtSquishComparisonTest, EncodingsLeaveNearlyAsLittleErrorAsLibsquish) {
  const test::RgbaPicture flag = archivedFlag("BRA-National.png");
  ASSERT_FALSE(flag.rgba.empty());
  const struct {
    const char* what;
    test::RgbaPicture picture;
  } pictures[] = {
      {"a flag of the archive", flag},
      {"a gradient", test::gradientPicture(256, 128)},
      {"a photo-like picture", test::photoLikePicture(256, 256)},
  };
  for (const auto& p : pictures)
    for (FormatKind kind : kKinds) {
      SCOPED_TRACE(std::string(p.what) + ", " + nameOf(kind));
      const test::CodingError ours = errorOf(kind, p.picture, false), theirs = errorOf(kind, p.picture, true);
      std::printf("%-22s %s colour %.3f (libsquish %.3f), alpha %.3f (libsquish %.3f)\n", p.what,
                  nameOf(kind).c_str(), ours.colour, theirs.colour, ours.alpha, theirs.alpha);
      EXPECT_LE(ours.colour, theirs.colour * 1.05);
      EXPECT_LE(ours.alpha, theirs.alpha + 0.01);
    }
}

}  // namespace
}  // namespace wavenel
