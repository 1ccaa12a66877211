// The texts over the frame in the program's own snapshot: a photo's name
// as the file system spells it, and the name and the statistics line when
// the fonts asked for are missing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/x_session.h"
#include "platform/text_renderer.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace wavenel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kWidth = 640, kHeight = 360;
const std::string kPhotoName = "\xC3\xB1" "and\xC3\xBA \xC3\xA9t\xC3\xA9.png";  // ñandú été.png

// A home with one photo, flown alone, and the flag's name on.
class SnapshotHome {
 public:
  SnapshotHome() {
    fs::create_directories(dir / "home/.local/share/Wavenel/MyPhotos");
    fs::create_directories(dir / "home/.config/wavenel");
    Bitmap photo(120, 80);
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 120; ++x) photo.setPixel(x, y, y < 40 ? 0xFF2050C0u : 0xFFE0B020u);
    writePng(photo, dir / "home/.local/share/Wavenel/MyPhotos" / fs::path(kPhotoName));
  }

  // The snapshot's picture; extra environment entries (name=value) and options.
  Bitmap snapshot(const std::vector<std::string>& extraEnvironment, const std::vector<std::string>& options = {}) {
    std::vector<std::string> env = {"HOME=" + (dir / "home").string(),
                                    "XDG_CONFIG_HOME=" + (dir / "home/.config").string(),
                                    "XDG_DATA_HOME=" + (dir / "home/.local/share").string()};
    for (const char* name : {"PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
      if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<std::string> args = {WAVENEL_BINARY, "--snapshot", shot().string(), "--size",
                                     std::to_string(kWidth) + "x" + std::to_string(kHeight), "--seconds", "5",
                                     "--flag", "1000"};
    args.insert(args.end(), options.begin(), options.end());
    ChildProcess program(args, ChildSetup{.environment = env, .output = log()});
    EXPECT_EQ(program.wait(120s), 0) << said();
    Bitmap picture = readPng(shot());
    if (const char* folder = std::getenv("WAVENEL_SNAPSHOT_DIR"); folder && !picture.empty())
      writePng(picture, fs::path(folder) / ("frame_text_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".png"));
    return picture;
  }
  std::string said() const {
    std::ifstream in(log());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path shot() const { return dir / "shot.png"; }
  fs::path log() const { return dir / "snapshot.log"; }

  TempDir dir;
};

bool white(std::uint32_t argb) { return (argb & 0xF0F0F0u) == 0xF0F0F0u; }

// Of the pixels a mask covers fully when drawn at (x, y), those that are white.
int whiteUnder(const Bitmap& picture, const TextMask& mask, int x, int y, int& covered) {
  int matched = 0;
  covered = 0;
  for (int j = 0; j < mask.height; ++j)
    for (int i = 0; i < mask.width; ++i) {
      if (mask.coverage[static_cast<std::size_t>(j * mask.width + i)] < 255) continue;
      ++covered;
      const int px = x + i, py = y + j;
      if (px >= 0 && py >= 0 && px < picture.width() && py < picture.height() && white(picture.pixel(px, py)))
        ++matched;
    }
  return matched;
}

// The photo's title is "name (120x80x8)" with the name in UTF-8. The white
// glyphs over the flag are those of that text, right-aligned 12 pixels
// from the edge and 3 above the bottom; read as code page 1252 it would
// be wider and its glyphs elsewhere.
TEST(FrameTextTest, APhotoNameWithAccentsIsDrawnInItsOwnLetters) {
  SnapshotHome home;
  const Bitmap picture = home.snapshot({});
  ASSERT_EQ(picture.width(), kWidth) << home.said();
  const TextRenderer font({"Times New Roman", 13, true});
  ASSERT_TRUE(font.valid());
  const std::string title = kPhotoName + " (120x80x8)";
  const std::string garbled = "\xC3\x83\xC2\xB1" "and\xC3\x83\xC2\xBA \xC3\x83\xC2\xA9t\xC3\x83\xC2\xA9.png (120x80x8)";
  struct Case {
    const std::string& text;
    bool drawn;
  } cases[] = {{title, true}, {garbled, false}};
  for (const Case& c : cases) {
    const TextMask& mask = font.render(c.text);
    ASSERT_GT(mask.width, 0);
    int covered = 0;
    const int matched = whiteUnder(picture, mask, kWidth - mask.width - 12, kHeight - mask.height - 3, covered);
    ASSERT_GT(covered, 50);
    if (c.drawn) EXPECT_EQ(matched, covered) << "full-coverage pixels of the name that are not white";
    else EXPECT_LT(matched, covered * 3 / 4) << "the name was drawn from its bytes read as code page 1252";
  }
}

// A fontconfig whose one font is none of the families asked for: the name
// and the statistics line are drawn in it, and standard error says once
// for each family that it is missing.
TEST(FrameTextTest, MissingFontsAreSaidOnceAndTheTextsDrawnInAnother) {
  SnapshotHome home;
  const fs::path odd = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Oblique.ttf";
  ASSERT_TRUE(fs::exists(odd));
  fs::create_directories(home.dir / "fonts");
  fs::copy_file(odd, home.dir / "fonts" / odd.filename());
  writeFile(home.dir / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + (home.dir / "fonts").string() +
                                         "</dir><cachedir>" + (home.dir / "cache").string() +
                                         "</cachedir></fontconfig>\n");
  const Bitmap picture = home.snapshot({"FONTCONFIG_FILE=" + (home.dir / "fonts.conf").string()}, {"--fps"});
  ASSERT_EQ(picture.width(), kWidth) << home.said();
  const std::string said = home.said();
  for (const char* family : {"Times New Roman", "Arial"}) {
    const std::string line = std::string("no font \"") + family + "\" found; using \"DejaVu Sans\"";
    const std::size_t first = said.find(line);
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(line, first + 1), std::string::npos) << "said more than once: " << said;
  }
  // White name pixels bottom right, and the statistics line's dark teal top left.
  int name = 0, statistics = 0;
  for (int y = kHeight - 30; y < kHeight; ++y)
    for (int x = kWidth / 2; x < kWidth; ++x) name += white(picture.pixel(x, y));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < kWidth / 2; ++x) {
      const std::uint32_t p = picture.pixel(x, y);
      statistics += ((p >> 16) & 0xFF) < 0x10 && ((p >> 8) & 0xFF) > 0x30 && (p & 0xFF) > 0x30 &&
                    ((p >> 8) & 0xFF) < 0x60;
    }
  EXPECT_GT(name, 40) << "no name drawn";
  EXPECT_GT(statistics, 20) << "no statistics line drawn";
}

}  // namespace
}  // namespace wavenel::test
