// Photos as phones and browsers make them, flown in a snapshot: turned
// upright by their camera orientation, grey and CMYK ones in colour, a
// panorama whole and in view, a photo that cannot be shown skipped, and a
// huge one costing what a small one does.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "image/image_fixtures.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace wavenel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<unsigned char>;
using Rgb = std::array<unsigned char, 3>;

// The upright picture's quarters: the hoist (next to the pole) on the left.
enum Quarter { kTopHoist, kTopFly, kBottomHoist, kBottomFly, kNone };
constexpr std::array<Rgb, 4> kQuarterColours = {{{230, 20, 20}, {20, 200, 20}, {230, 230, 20}, {200, 20, 200}}};

Quarter quarterOf(int x, int y, int width, int height) {
  return static_cast<Quarter>((y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1));
}

// Which quarter's colour a captured pixel shows (lit or shaded), if any.
Quarter classify(int r, int g, int b) {
  const int high = std::max({r, g, b}), low = std::min({r, g, b});
  if (high < 70 || high - low < high / 2) return kNone;  // dark, or sky, cloud and pole greys
  const bool red = r > high * 2 / 3, green = g > high * 2 / 3, blue = b > high * 2 / 3;
  if (red && green && !blue) return kBottomHoist;
  if (red && blue && !green) return kBottomFly;
  if (red && !green && !blue) return kTopHoist;
  if (green && !red && !blue) return kTopFly;
  return kNone;
}

struct Picture {
  int width = 0, height = 0, components = 3;
  Bytes samples;  // top row first
};

// The upright picture stored as a camera with this orientation stores it:
// the pixel seen at column x, row y is found where the orientation says.
Picture storedFor(const Picture& upright, int orientation) {
  const bool swap = orientation >= 5;
  const bool fromRight = orientation == 2 || orientation == 3 || orientation == 7 || orientation == 8;
  const bool fromBottom = orientation == 3 || orientation == 4 || orientation == 6 || orientation == 7;
  Picture s{swap ? upright.height : upright.width, swap ? upright.width : upright.height, upright.components, {}};
  const std::size_t n = std::size_t(upright.components);
  s.samples.resize(upright.samples.size());
  for (int y = 0; y < upright.height; ++y)
    for (int x = 0; x < upright.width; ++x) {
      int sx = swap ? y : x, sy = swap ? x : y;
      if (fromRight) sx = s.width - 1 - sx;
      if (fromBottom) sy = s.height - 1 - sy;
      for (std::size_t c = 0; c < n; ++c)
        s.samples[(std::size_t(sy) * std::size_t(s.width) + std::size_t(sx)) * n + c] =
            upright.samples[(std::size_t(y) * std::size_t(upright.width) + std::size_t(x)) * n + c];
    }
  return s;
}

Picture quarters(int width, int height) {
  Picture p{width, height, 3, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Rgb& c = kQuarterColours[quarterOf(x, y, width, height)];
      p.samples.insert(p.samples.end(), c.begin(), c.end());
    }
  return p;
}

// APP1 with "Exif", a TIFF header in either byte order and an IFD0 whose
// one entry is the Orientation.
Bytes exifSegment(int orientation, bool bigEndian) {
  Bytes b = {'E', 'x', 'i', 'f', 0, 0};
  auto u16 = [&](unsigned v) {
    if (bigEndian) b.insert(b.end(), {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)});
    else b.insert(b.end(), {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)});
  };
  auto u32 = [&](unsigned v) {
    if (bigEndian) { u16(v >> 16); u16(v & 0xFFFF); } else { u16(v & 0xFFFF); u16(v >> 16); }
  };
  b.insert(b.end(), bigEndian ? std::initializer_list<unsigned char>{'M', 'M'} : std::initializer_list<unsigned char>{'I', 'I'});
  u16(42);
  u32(8);
  u16(1);                                  // one entry
  u16(0x0112), u16(3), u32(1), u16(unsigned(orientation)), u16(0);  // Orientation, SHORT, 1
  u32(0);                                  // no next IFD
  return b;
}

struct JpegOptions {
  J_COLOR_SPACE in = JCS_RGB;
  int orientation = 0;  // 0: no APP1
  bool bigEndian = true;
};

// Stored as phones store photos: colour at half resolution, quality 90.
template <class Row>
Bytes photoJpeg(int width, int height, int components, const JpegOptions& o, Row row) {
  JpegPicture p{width, height, components, o.in, 90};
  p.subsampled = true;
  if (o.orientation) p.app1 = exifSegment(o.orientation, o.bigEndian);
  return encodeJpegRows(p, row);
}

Bytes photoJpeg(const Picture& p, const JpegOptions& o) {
  const std::size_t stride = std::size_t(p.width * p.components);
  return photoJpeg(p.width, p.height, p.components, o, [&](int y, Bytes& line) {
    line.assign(p.samples.begin() + std::ptrdiff_t(std::size_t(y) * stride),
                p.samples.begin() + std::ptrdiff_t(std::size_t(y + 1) * stride));
  });
}

struct Capture {
  int width = 0, height = 0;
  Bytes rgb;
};

Capture readPng(const fs::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Capture c;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return c;
  image.format = PNG_FORMAT_RGB;
  c.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, c.rgb.data(), 0, nullptr)) return {};
  c.width = int(image.width), c.height = int(image.height);
  return c;
}

// Where each quarter's colour shows in a capture.
struct Seen {
  std::array<long, 4> count{};
  std::array<double, 4> x{}, y{};
  int leftmost = 1 << 30, rightmost = -1;  // of any quarter's colour
};

Seen look(const Capture& c) {
  Seen s;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const unsigned char* p = &c.rgb[(std::size_t(y) * std::size_t(c.width) + std::size_t(x)) * 3];
      const Quarter q = classify(p[0], p[1], p[2]);
      if (q == kNone) continue;
      ++s.count[q];
      s.x[q] += x, s.y[q] += y;
      s.leftmost = std::min(s.leftmost, x), s.rightmost = std::max(s.rightmost, x);
    }
  for (int q = 0; q < 4; ++q)
    if (s.count[q]) s.x[q] /= double(s.count[q]), s.y[q] /= double(s.count[q]);
  return s;
}

// The quarters where an upright flag has them: the top hoist next to the
// pole and above the bottom hoist, the fly quarters beyond them.
void expectUpright(const Seen& s, const std::string& what) {
  for (int q = 0; q < 4; ++q) ASSERT_GT(s.count[q], 200) << what << ": quarter " << q << " not seen";
  EXPECT_LT(s.x[kTopHoist], s.x[kTopFly]) << what;
  EXPECT_LT(s.x[kBottomHoist], s.x[kBottomFly]) << what;
  EXPECT_LT(s.y[kTopHoist], s.y[kBottomHoist]) << what;
  EXPECT_LT(s.y[kTopFly], s.y[kBottomFly]) << what;
}

class PhotoFlightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    fs::create_directories(photos());
  }
  fs::path photos() const { return dir / "data/Wavenel/MyPhotos"; }
  void flagSet(const std::string& hex) {
    fs::create_directories(dir / "config/wavenel");
    writeFile(dir / "config/wavenel/settings.reg",
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Strevin\\Quorvane\\Wavenel]\n\"FlagSet\"=hex:" + hex + "\n");
  }
  // A snapshot of the flag set (or of one flag); its capture.
  Capture snapshot(std::vector<std::string> extra = {}) {
    const fs::path shot = dir / "shot.png";
    fs::remove(shot);
    std::vector<std::string> args = {WAVENEL_BINARY, "--snapshot", shot.string(), "--size", "640x360",
                                     "--seconds", "8", "--no-name", "--wind", "gusty", "--seed", "1"};
    args.insert(args.end(), extra.begin(), extra.end());
    ChildProcess run(args);
    EXPECT_EQ(run.wait(120s), 0);
    return readPng(shot);
  }

  TempDir dir;
  ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").string()};
  ScopedEnv data{"XDG_DATA_HOME", (dir / "data").string()};
  ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().string()};
};

// Phones store most photos on their side with the turn in EXIF: every
// orientation, in both byte orders, flies with the top hoist at the pole.
TEST_F(PhotoFlightTest, EveryCameraOrientationFliesUpright) {
  const Picture upright = quarters(320, 240);
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE("orientation " + std::to_string(o));
    writeFile(photos() / "phone.jpg", photoJpeg(storedFor(upright, o), {JCS_RGB, o, o % 2 == 0}));
    const Capture c = snapshot({"--flag", "1000"});
    expectUpright(look(c), "orientation " + std::to_string(o));
  }
}

// Black-and-white and print (CMYK, inks inverted as Adobe stores them)
// photos fly in their own colours.
TEST_F(PhotoFlightTest, GreyAndCmykPhotosFly) {
  const Picture colour = quarters(320, 240);
  Picture cmyk{colour.width, colour.height, 4, {}};
  for (std::size_t i = 0; i < colour.samples.size(); i += 3)
    cmyk.samples.insert(cmyk.samples.end(), {colour.samples[i], colour.samples[i + 1], colour.samples[i + 2], 255});
  writeFile(photos() / "print.jpg", photoJpeg(cmyk, {JCS_CMYK}));
  expectUpright(look(snapshot({"--flag", "1000"})), "cmyk");

  fs::remove(photos() / "print.jpg");
  Picture grey{colour.width, colour.height, 1, {}};
  for (int y = 0; y < grey.height; ++y)
    for (int x = 0; x < grey.width; ++x) grey.samples.push_back(quarterOf(x, y, grey.width, grey.height) == kTopHoist ? 10 : 250);
  writeFile(photos() / "old.jpg", photoJpeg(grey, {JCS_GRAYSCALE}));
  const Capture c = snapshot({"--flag", "1000"});
  long black = 0;
  for (std::size_t i = 0; i + 2 < c.rgb.size(); i += 3)
    black += c.rgb[i] < 40 && c.rgb[i + 1] < 40 && c.rgb[i + 2] < 40;
  EXPECT_GT(black, 2000) << "the black quarter of the grey photo is not seen";
}

// A phone panorama (17000 x 1500) flies whole: both fly quarters are seen
// and the cloth ends inside the picture.
TEST_F(PhotoFlightTest, APanoramaFliesWholeAndInView) {
  writeFile(photos() / "pano.jpg", photoJpeg(17000, 1500, 3, {}, [](int y, Bytes& line) {
    line.clear();
    for (int x = 0; x < 17000; ++x) {
      const Rgb& c = kQuarterColours[quarterOf(x, y, 17000, 1500)];
      line.insert(line.end(), c.begin(), c.end());
    }
  }));
  const Capture c = snapshot({"--flag", "1000"});
  const Seen s = look(c);
  expectUpright(s, "panorama");
  EXPECT_LT(s.rightmost, c.width - 8) << "the fly end leaves the picture";
}

// A damaged photo first in the set gives its turn to the next one.
TEST_F(PhotoFlightTest, APhotoThatCannotBeShownIsSkipped) {
  Bytes broken = photoJpeg(quarters(320, 240), {});
  broken.resize(40);
  writeFile(photos() / "a-broken.jpg", broken);
  writeFile(photos() / "b-good.jpg", photoJpeg(quarters(320, 240), {}));  // created second: id 1001
  flagSet("02,00,00,00,e8,03,00,00,e9,03,00,00");
  expectUpright(look(snapshot()), "after the damaged photo");
}

// Peak memory of a forked snapshot with a 200-megapixel photo against one
// with a small photo, in the same run: within 1.3 times.
long peakKilobytesOfSnapshot(const fs::path& shot) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl(WAVENEL_BINARY, WAVENEL_BINARY, "--snapshot", shot.c_str(), "--size", "640x360", "--seconds", "8",
          "--flag", "1000", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

TEST_F(PhotoFlightTest, A200MegapixelPhotoCostsWhatASmallOneDoes) {
  writeFile(photos() / "small.jpg", photoJpeg(quarters(640, 480), {}));
  const long small = peakKilobytesOfSnapshot(dir / "small.png");
  fs::remove(photos() / "small.jpg");
  const int width = 16384, height = 12208;  // 200 megapixels
  writeFile(photos() / "huge.jpg", photoJpeg(width, height, 3, {}, [&](int y, Bytes& line) {
    line.clear();
    for (int x = 0; x < width; ++x) {
      const Rgb& c = kQuarterColours[quarterOf(x, y, width, height)];
      line.insert(line.end(), c.begin(), c.end());
    }
  }));
  const long huge = peakKilobytesOfSnapshot(dir / "huge.png");
  ASSERT_GT(small, 0);
  ASSERT_GT(huge, 0);
  std::printf("peak memory: small photo %ld KB, 200-megapixel photo %ld KB, ratio %.3f\n", small, huge,
              double(huge) / double(small));
  EXPECT_LE(double(huge), 1.3 * double(small));
  expectUpright(look(readPng(dir / "huge.png")), "200 megapixels");
}

}  // namespace
}  // namespace wavenel::test
