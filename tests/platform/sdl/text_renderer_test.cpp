#include "platform/text_renderer.h"

#include <gtest/gtest.h>

namespace wavenel::test {
namespace {

TEST(TextRendererTest, TheNameFontResolvesAndDrawsBoldTimesLikeText) {
  TextRenderer font({"Times New Roman", 13, true});
  ASSERT_TRUE(font.valid());
  EXPECT_NE(font.fontFile().find("LiberationSerif-Bold"), std::string::npos) << font.fontFile();
  int w = 0, h = 0;
  font.measure("Canada", w, h);
  EXPECT_GT(w, 40);
  EXPECT_LT(w, 70);
  EXPECT_GE(h, 15);  // 13 points at 96 dpi is about 17 pixels
  EXPECT_LE(h, 22);
  TextMask mask = font.render("Canada");
  EXPECT_EQ(mask.width, w);
  EXPECT_EQ(mask.height, h);
  int inked = 0;
  for (auto c : mask.coverage) inked += c > 128;
  EXPECT_GT(inked, 50);
  TextMask accented = font.render("C\xF4te d'Ivoire");  // code page 1252
  EXPECT_GT(accented.width, 0);
}

TEST(TextRendererTest, MasksBlendInTheirColourAndClipAtTheEdges) {
  TextMask mask{3, 1, {255, 128, 0}};
  std::vector<std::uint32_t> pixels(4, 0xFF000000u);
  blendMask(mask, 2, 0, 0x505000, pixels.data(), 4, 1, 4);  // the third mask pixel is off the right edge
  EXPECT_EQ(pixels[0], 0xFF000000u);
  EXPECT_EQ(pixels[2], 0xFF005050u);  // red 0, green 0x50, blue 0x50
  EXPECT_EQ(pixels[3], 0xFF002828u);
  blendMask(mask, -2, -1, 0xFFFFFF, pixels.data(), 4, 1, 4);  // wholly above: nothing drawn
  EXPECT_EQ(pixels[0], 0xFF000000u);
}

}  // namespace
}  // namespace wavenel::test
