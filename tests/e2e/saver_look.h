#pragma once
// What the end-to-end runs judge in a picture of the saver, whatever window
// system shows it: the test flag's colours, where it flies and which way
// up, whether it waves; and the user's files the program is started with.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/x_session.h"
#include "support/temp_dir.h"

namespace wavenel::test {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The fade-in takes 4 s from the first frame; pictures are judged from
// kFadeIn after the start, for up to kPatience more on a slow machine.
inline constexpr auto kFadeIn = 5s;
inline constexpr double kLitShare = 0.6;     // of the picture's pixels
inline constexpr double kWavedShare = 0.05;  // of the flag's pixels, changed within a second
inline constexpr const char* kBuildLine = "3D environment started";

// The test flag, flown as the user's one photo: a green top-hoist quarter on
// magenta, colours found nowhere else in the scene, so that where the flag is
// and which way up it flies can be read off a picture.
inline constexpr std::int32_t kTestFlagId = 1000;  // the first photo
inline constexpr int kFlagWidth = 600, kFlagHeight = 400;

struct Rgb {
  int r, g, b;
};
inline Rgb rgbOf(std::uint32_t p) { return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}; }
inline bool hoistGreen(Rgb c) { return c.g >= 60 && c.g > c.r + 50 && c.g > c.b + 50; }
inline bool fieldMagenta(Rgb c) { return c.r >= 60 && c.b >= 60 && c.r > c.g + 50 && c.b > c.g + 50; }
inline bool lit(Rgb c) { return std::max({c.r, c.g, c.b}) >= 96; }
inline bool poleGrey(Rgb c) { return std::abs(c.r - c.g) < 30 && std::abs(c.g - c.b) < 40 && c.r > 80; }

inline Bitmap testFlag() {
  Bitmap flag(kFlagWidth, kFlagHeight);
  for (int y = 0; y < kFlagHeight; ++y)
    for (int x = 0; x < kFlagWidth; ++x)
      flag.setPixel(x, y, x < kFlagWidth / 2 && y < kFlagHeight / 2 ? argb(0xFF, 0, 200, 0) : argb(0xFF, 200, 0, 200));
  return flag;
}

inline double share(const Bitmap& b, const std::function<bool(Rgb)>& test) {
  if (b.empty()) return 0;
  std::size_t n = 0;
  for (std::uint32_t p : b.pixels()) n += test(rgbOf(p));
  return double(n) / double(b.pixels().size());
}

// Where the test flag shows in a picture.
struct FlagView {
  int green = 0, magenta = 0;                                 // pixels of each part
  double greenX = 0, greenY = 0, magentaX = 0, magentaY = 0;  // their centres
  int hoistLeft = -1, hoistTop = -1, hoistBottom = -1;        // around the green quarter

  // Each part covers a visible piece of the picture.
  bool shown(const Bitmap& b) const {
    const double all = double(b.width()) * b.height();
    return green > all * 0.005 && magenta > all * 0.01;
  }
  // The hoist's top quarter lies left of and above the rest of the field.
  bool upright() const { return greenX < magentaX && greenY < magentaY; }
};

// The first index whose count reaches a few pixels (stray pixels at edges
// do not count), or -1.
inline int firstFilled(const std::vector<int>& counts) {
  for (std::size_t i = 0; i < counts.size(); ++i)
    if (counts[i] >= 4) return int(i);
  return -1;
}

inline FlagView findFlag(const Bitmap& b) {
  FlagView f;
  std::vector<int> greenColumns(std::size_t(b.width())), greenRows(std::size_t(b.height()));
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) {
      const Rgb c = rgbOf(b.pixel(x, y));
      if (hoistGreen(c)) {
        ++f.green, f.greenX += x, f.greenY += y;
        ++greenColumns[std::size_t(x)], ++greenRows[std::size_t(y)];
      } else if (fieldMagenta(c)) {
        ++f.magenta, f.magentaX += x, f.magentaY += y;
      }
    }
  if (f.green) f.greenX /= f.green, f.greenY /= f.green;
  if (f.magenta) f.magentaX /= f.magenta, f.magentaY /= f.magenta;
  f.hoistLeft = firstFilled(greenColumns);
  f.hoistTop = firstFilled(greenRows);
  std::reverse(greenRows.begin(), greenRows.end());
  if (const int fromBottom = firstFilled(greenRows); fromBottom >= 0) f.hoistBottom = b.height() - 1 - fromBottom;
  return f;
}

// The pole stands at the hoist: just left of the green quarter, a column
// that is neutral grey along most of the quarter's height.
inline bool poleAtHoist(const Bitmap& b, const FlagView& f) {
  if (f.hoistLeft < 0 || f.hoistBottom < f.hoistTop) return false;
  for (int x = std::max(0, f.hoistLeft - 20); x <= std::min(b.width() - 1, f.hoistLeft + 2); ++x) {
    int grey = 0;
    for (int y = f.hoistTop; y <= f.hoistBottom; ++y) grey += poleGrey(rgbOf(b.pixel(x, y)));
    if (grey * 10 > (f.hoistBottom - f.hoistTop + 1) * 7) return true;
  }
  return false;
}

// Which part of the test flag a pixel shows: 0 none, 1 the hoist's
// quarter, 2 the field.
inline int flagPart(Rgb c) { return hoistGreen(c) ? 1 : fieldMagenta(c) ? 2 : 0; }

// The share of the flag's pixels (in either picture) that show another part
// in the other: the cloth's outline and its folds move, while the sky seen
// through a cloth that stands still would change only its colours.
inline double wavedShare(const Bitmap& a, const Bitmap& b) {
  if (a.empty() || a.width() != b.width() || a.height() != b.height()) return 0;
  std::size_t flag = 0, moved = 0;
  for (std::size_t i = 0; i < a.pixels().size(); ++i) {
    const int p = flagPart(rgbOf(a.pixels()[i])), q = flagPart(rgbOf(b.pixels()[i]));
    flag += p || q;
    moved += p != q;
  }
  return flag ? double(moved) / double(flag) : 0;
}

// Two pictures a second apart of a place, once it is lit.
struct Look {
  Bitmap first, second;
  double lit = 0, waved = 0;
  FlagView flag;
};

// The first picture is taken from notBefore on, once it is lit (for up
// to kPatience); a slow frame may show the same picture twice, so waving
// is tried until it shows, each try a second after the one before.
inline Look watch(const std::function<Bitmap()>& take, bool scene, Clock::time_point notBefore) {
  Look look;
  std::this_thread::sleep_until(notBefore);
  auto ready = [&] {
    look.first = take();
    return share(look.first, lit) >= kLitShare && (!scene || findFlag(look.first).shown(look.first));
  };
  waitUntil(ready, kPatience, 250ms);
  look.lit = share(look.first, lit);
  look.flag = findFlag(look.first);
  if (!scene) return look;
  // Each try compares with the picture before it, so a window that was
  // still changing size spoils one try only.
  Bitmap earlier = look.first;
  auto waved = [&] {
    look.second = take();
    look.waved = std::max(look.waved, wavedShare(earlier, look.second));
    earlier = look.second;
    return look.waved >= kWavedShare;
  };
  std::this_thread::sleep_for(1s);
  waitUntil(waved, kPatience / 2, 1s);
  return look;
}

// The user's files: the test flag as the one photo and the flag set that
// holds only it.
class ProgramHome {
 public:
  ProgramHome() {
    fs::create_directories(dir / "home/.config/wavenel");
    fs::create_directories(dir / "home/.local/share/Wavenel/MyPhotos");
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    writePng(testFlag(), dir / "home/.local/share/Wavenel/MyPhotos/flag.png");
    writeFile(settingsFile(),
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Strevin\\Quorvane\\Wavenel]\n"
              "\"FlagSet\"=hex:01,00,00,00,e8,03,00,00\n");
  }

  // The one photo saved another way: the test flag as name holds it.
  void replacePhoto(const std::string& name, const std::vector<unsigned char>& bytes) {
    fs::remove(dir / "home/.local/share/Wavenel/MyPhotos/flag.png");
    writeFile(dir / "home/.local/share/Wavenel/MyPhotos" / name, bytes);
  }

  // One more stored setting, a line as the settings file holds it.
  void addSetting(const std::string& line) {
    const std::vector<unsigned char> bytes = readFile(settingsFile());
    writeFile(settingsFile(), std::string(bytes.begin(), bytes.end()) + line + "\n");
  }

  fs::path settingsFile() const { return dir / "home/.config/wavenel/settings.reg"; }
  fs::path home() const { return dir / "home"; }
  fs::path path(const std::string& name) const { return dir / name; }

  // The program's whole environment: nothing of the test's own display.
  std::vector<std::string> environment(const std::string& display, XWindow screensaverWindow) const {
    std::vector<std::string> env = {"HOME=" + home().string(), "XDG_CONFIG_HOME=" + (home() / ".config").string(),
                                    "XDG_DATA_HOME=" + (home() / ".local/share").string(),
                                    "XDG_RUNTIME_DIR=" + (dir / "run").string(), "WAVENEL_DEBUG=1"};
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    if (screensaverWindow) {
      char id[32];
      std::snprintf(id, sizeof id, "0x%lx", screensaverWindow);  // as the daemon writes it
      env.push_back(std::string("XSCREENSAVER_WINDOW=") + id);
    }
    // The sanitizer pass's settings reach the program too.
    for (const char* name : {"PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
      if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    return env;
  }

 // The same for a Wayland compositor: its socket by absolute path, and no
  // X display.
  std::vector<std::string> waylandEnvironment(const fs::path& socket) const {
    std::vector<std::string> env = environment("", 0);
    env.push_back("WAYLAND_DISPLAY=" + socket.string());
    return env;
  }

 private:
  TempDir dir;
};

inline int linesWith(const fs::path& log, const std::string& text) {
  const std::vector<unsigned char> bytes = readFile(log);
  const std::string all(bytes.begin(), bytes.end());
  int n = 0;
  for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
  return n;
}

inline std::string firstPart(const fs::path& log, std::size_t limit = 3000) {
  const std::vector<unsigned char> bytes = readFile(log);
  return std::string(bytes.begin(), bytes.begin() + std::ptrdiff_t(std::min(limit, bytes.size())));
}

// Writes a picture for a look by eye when WAVENEL_SNAPSHOT_DIR is set.
inline void keepPicture(const std::string& name, const Bitmap& picture) {
  const char* folder = std::getenv("WAVENEL_SNAPSHOT_DIR");
  if (folder && !picture.empty()) writePng(picture, fs::path(folder) / (name + ".png"));
}

inline void keepPictures(const std::string& name, const Look& look) {
  keepPicture(name + "_a", look.first);
  keepPicture(name + "_b", look.second);
}

}  // namespace wavenel::test
