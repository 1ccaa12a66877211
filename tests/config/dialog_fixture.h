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
#include "dialog/recording_owner.h"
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
