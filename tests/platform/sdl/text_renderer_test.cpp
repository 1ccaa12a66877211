#include "platform/text_renderer.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "support/accented_text.h"
#include "support/temp_dir.h"

namespace wavenel::test {
namespace {
namespace fs = std::filesystem;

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
}

TEST(TextRendererTest, Utf8TextIsDrawnAsItsLetters) {
  TextRenderer font({"Times New Roman", 13, true});
  ASSERT_TRUE(font.valid());
  expectAccentsAsWideAsPlainLetters(font);
}

// Greek and Cyrillic are in the name font itself; Japanese and Chinese are
// drawn in the face fontconfig offers for them. Two characters of a script
// give two different glyphs, where a font without them draws the same box
// for both.
TEST(TextRendererTest, ScriptsTheFontLacksAreDrawnInAFaceThatHasThem) {
  TextRenderer font({"Times New Roman", 13, true});
  ASSERT_TRUE(font.valid());
  const std::pair<const char*, const char*> pairs[] = {
      {"\xD0\x96", "\xD0\xAF"},          // Ж, Я
      {"\xCE\xA9", "\xCE\x94"},          // Ω, Δ
      {"\xE3\x82\xAB", "\xE3\x83\x8A"},  // カ, ナ
      {"\xE5\x8A\xA0", "\xE5\xA4\xA7"},  // 加, 大
  };
  for (const auto& [one, two] : pairs) {
    const TextMask a = font.render(one), b = font.render(two);
    ASSERT_GT(a.width, 0) << one;
    EXPECT_NE(a.coverage, b.coverage) << one << " and " << two << " are drawn alike: a missing glyph";
  }
  // A whole name in a fallback face keeps the name's height.
  int w = 0, h = 0, latinW = 0, latinH = 0;
  font.measure("\xE3\x82\xAB\xE3\x83\x8A\xE3\x83\x80", w, h);  // カナダ
  font.measure("Canada", latinW, latinH);
  EXPECT_GT(w, 30);
  EXPECT_NEAR(h, latinH, 6);
}

// A fontconfig of the test's own making, read afresh; the machine's comes
// back at the end.
class OwnFontconfig {
 public:
  explicit OwnFontconfig(const TempDir& dir, const std::vector<fs::path>& fonts)
      : file_(std::in_place, "FONTCONFIG_FILE", (dir / "fonts.conf").string()) {
    fs::create_directories(dir / "fonts");
    for (const fs::path& f : fonts) fs::copy_file(f, dir / "fonts" / f.filename());
    writeFile(dir / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + (dir / "fonts").string() +
                                      "</dir><cachedir>" + (dir / "cache").string() + "</cachedir></fontconfig>\n");
    FcInitReinitialize();
  }
  ~OwnFontconfig() {
    file_.reset();
    FcInitReinitialize();
  }

 private:
  std::optional<ScopedEnv> file_;
};

// Without the family asked for, the text is drawn in whatever font there
// is, and standard error says once which family was missing; with no font
// at all it says that nothing is drawn.
TEST(TextRendererTest, AMissingFamilyIsSaidOnceAndAnyFontStandsIn) {
  const fs::path odd = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Oblique.ttf";
  ASSERT_TRUE(fs::exists(odd));
  struct Case {
    std::vector<fs::path> fonts;
    bool drawn;
    const char* said;
  } cases[] = {
      {{odd}, true, "wavenel: no font \"Times New Roman\" found; using \"DejaVu Sans\""},
      {{}, false, "wavenel: no font \"Times New Roman\" and no other font found"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    OwnFontconfig config(dir, c.fonts);
    testing::internal::CaptureStderr();
    TextRenderer font({"Times New Roman", 13, true});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(font.valid(), c.drawn);
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    if (c.drawn) {
      EXPECT_EQ(fs::path(font.fontFile()).filename(), odd.filename());
      EXPECT_GT(font.render("Canada").width, 0);
    }
  }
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
