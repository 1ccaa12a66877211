// GDI text as coverage masks: the faces the program asks for, masks that
// hold the glyphs, and measurements that agree with what is drawn.
#include "platform/text_renderer.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "support/accented_text.h"

namespace wavenel {
namespace {

struct FontCase {
  FontSpec spec;
  const char* faceHint;  // a word the chosen face's name has
  // Edges are smoothed as the face's own table allows for the size: the
  // Liberation faces ask for none below 13 pixels.
  bool smoothed;
};

// The shell's two fonts: the flag's name and the statistics line.
const FontCase kFonts[] = {
    {{"Times New Roman", 13, true}, "Serif", true},
    {{"Arial", 9, false}, "Sans", false},
};

bool matchesFace(const std::string& face, const FontCase& c) {
  return face.find(c.faceHint) != std::string::npos || face == c.spec.family;
}

TEST(GdiText, MasksHoldTheGlyphsAndMatchTheirMeasure) {
  for (const FontCase& c : kFonts) {
    SCOPED_TRACE(c.spec.family);
    TextRenderer font(c.spec);
    ASSERT_TRUE(font.valid());
    EXPECT_TRUE(matchesFace(font.fontFile(), c)) << font.fontFile();
    const std::string text = "Wavenel 60.00 fps";
    const TextMask& mask = font.render(text);
    int width = 0, height = 0;
    font.measure(text, width, height);
    EXPECT_EQ(mask.width, width);
    EXPECT_EQ(mask.height, height);
    ASSERT_EQ(mask.coverage.size(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const auto full = std::count(mask.coverage.begin(), mask.coverage.end(), std::uint8_t{255});
    const auto empty = std::count(mask.coverage.begin(), mask.coverage.end(), std::uint8_t{0});
    const auto edge = static_cast<std::ptrdiff_t>(mask.coverage.size()) - full - empty;
    EXPECT_GT(full, 0) << "no pixel wholly inside a glyph";
    EXPECT_GT(empty, full) << "the line is mostly background";
    if (c.smoothed) {
      EXPECT_GT(edge, 0) << "no smoothed edge";
    }
  }
}

TEST(GdiText, SizesFollowPointsBoldnessAndText) {
  const FontSpec name{"Times New Roman", 13, true};
  TextRenderer bold(name), regular(FontSpec{name.family, 13, false}), small(FontSpec{name.family, 9, false});
  int w = 0, h = 0, wr = 0, hr = 0, ws = 0, hs = 0;
  bold.measure("Switzerland", w, h);
  regular.measure("Switzerland", wr, hr);
  small.measure("Switzerland", ws, hs);
  // 13 points at 96 dpi are 17 pixels of character height; the cell is taller.
  EXPECT_GE(hr, 17);
  EXPECT_LE(hr, 30);
  EXPECT_GT(w, wr) << "bold is wider";
  EXPECT_GT(wr, ws);
  EXPECT_GT(hr, hs);
  int wide = 0, narrow = 0, tall = 0;
  regular.measure("WWWW", wide, tall);
  regular.measure("iiii", narrow, tall);
  EXPECT_GT(wide, 2 * narrow);
  int emptyWidth = -1, emptyHeight = 0;
  regular.measure("", emptyWidth, emptyHeight);
  EXPECT_EQ(emptyWidth, 0);
  EXPECT_EQ(emptyHeight, hr) << "an empty line is one line high";
  EXPECT_TRUE(regular.render("").coverage.empty());
}

// Accented letters as wide as plain ones; the euro sign, three bytes, one
// character.
TEST(GdiText, Utf8TextIsDrawnAsItsLetters) {
  TextRenderer font(FontSpec{"Times New Roman", 13, true});
  test::expectAccentsAsWideAsPlainLetters(font);
  int euro = 0, h = 0;
  font.measure("\xE2\x82\xAC", euro, h);
  const TextMask& mask = font.render("\xE2\x82\xAC");
  EXPECT_EQ(mask.width, euro);
  EXPECT_TRUE(std::any_of(mask.coverage.begin(), mask.coverage.end(), [](std::uint8_t v) { return v > 0; }));
}

}  // namespace
}  // namespace wavenel
