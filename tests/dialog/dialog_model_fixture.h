#pragma once
// The dialog's logic is tested without any toolkit: a small catalogue of
// flags with plain one-colour icons, the settings store and the photo
// folder in a temporary folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/temp_dir.h"

namespace wavenel::test {

// Flags 1..kModelFlags; folders All, My Photos, and kPairFolder holding 3 and 4.
inline constexpr int kModelFlags = 8;
inline constexpr std::int32_t kPairFolder = 60002;
// A flag whose icon pictures are missing from the archive.
inline constexpr std::int32_t kFlagWithoutIcons = 7;

std::vector<unsigned char> solidPng(int width, int height, unsigned char red);

class DialogModelTest : public ::testing::Test {
 protected:
  DialogModelTest();
  void SetUp() override;
  void TearDown() override;

  std::vector<std::int32_t> flagSet() const;       // the live set
  void setFlagSet(const std::vector<std::int32_t>& ids);  // stored and live

  TempDir dir;
  ScopedEnv config;
  ScopedEnv data;
};

}  // namespace wavenel::test
