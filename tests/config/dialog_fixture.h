#pragma once
// Dialog tests run on Qt's offscreen platform (unless another is asked
// for) against a small catalogue of painted flags, with the settings store
// and the photo folder in a temporary folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "dialog/dialog_owner.h"
#include "config/settings_dialog.h"
#include "flagpack/archive_writer.h"
#include "support/temp_dir.h"

namespace wavenel::test {

// Flags 1..kFixtureFlags, folders All, My Photos, Bonus and the continents.
inline constexpr int kFixtureFlags = 18;
inline constexpr std::int32_t kBonus = 60002, kAmericas = 60003, kAsia = 60004;

pack::Bytes pngBytes(const QImage& image);
QImage paintedFlag(int design, int width, int height);
// The archive: records, their words and their icon pictures.
pack::Bytes fixtureArchive();
std::string fixtureTitle(std::int32_t id);

// Records what the dialog asks of its owner.
class RecordingOwner : public DialogOwner {
 public:
  void pause(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
  void stopFrameTimer() override { calls.push_back("stop"); }
  void startFrameTimer(std::int32_t periodMs) override { calls.push_back("start " + std::to_string(periodMs)); }
  bool isMinimised() override { return minimised; }
  void requestRebuild() override { calls.push_back("rebuild"); }
  void requestPlacement() override { calls.push_back("placement"); }
  void webSiteOpened() override { calls.push_back("site"); }
  std::uintptr_t nativeWindow() const override { return 0; }

  std::vector<std::string> calls;
  bool minimised = false;
};

class DialogTest : public ::testing::Test {
 protected:
  DialogTest();
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<SettingsDialog> openDialog(int page = kOptionsPage, DialogOwner* owner = nullptr,
                                             DisplayModeTable* modes = nullptr, PhotoChooser chooser = {});
  std::vector<std::int32_t> flagSet() const;
  void setFlagSet(const std::vector<std::int32_t>& ids);  // stored and live

  TempDir dir;
  ScopedEnv config;
  ScopedEnv data;
};

}  // namespace wavenel::test
