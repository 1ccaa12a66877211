#pragma once
// The scene on the real render device: the hidden host, a working folder
// with the test's own pictures and settings, and pixel helpers.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/bitmap.h"
#include "platform/clock.h"
#include "scene/flag_saver_app.h"
#include "scene/scene_host.h"
#include "shell/shell_host.h"
#include "support/temp_dir.h"

namespace wavenel::test {

// A working folder of its own with a settings file of its own.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes, creates and returns the application on a width x height target.
  FlagSaverApp& startApp(int width, int height);
  void stopApp();

  std::optional<TempDir> dir;
  std::optional<ScopedEnv> config;
  std::filesystem::path previousFolder;
  ManualClock clock{1000000};
  std::unique_ptr<SceneTestHost> host;
  std::unique_ptr<FlagSaverApp> app;
};

struct Rgb {
  int r = 0, g = 0, b = 0;
};
inline Rgb rgbOf(std::uint32_t p) { return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}; }

// A PNG of width x height, colour(x, y) as 0xAARRGGBB with y = 0 the top row.
std::vector<unsigned char> pngBytes(int width, int height, const std::function<std::uint32_t(int, int)>& colour,
                                    bool alpha = false);
void writePng(const std::filesystem::path& path, const Bitmap& bitmap);
// Writes the picture for a look by eye when WAVENEL_SNAPSHOT_DIR is set.
void keepPicture(const std::string& name, const Bitmap& bitmap);

}  // namespace wavenel::test
