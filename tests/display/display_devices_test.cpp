// Device enumeration and selection fed with driver, device and mode records.

#include <gtest/gtest.h>

#include "display/device_records.h"

namespace wavenel::test {
namespace {

const std::vector<DisplayModeInfo> kModes = {mode(640, 480, 16), mode(800, 600, 16), mode(640, 480, 32),
                                             mode(800, 600, 32), mode(1024, 768, 32)};

TEST(DisplayDevices, OnlySoftwareDevicesRunTheRgbRasterizerInAWindow) {
  FedDevices fed;
  ASSERT_EQ(fed.enumerate({driver(true, {softwareDevice(kRgbDeviceGuid), softwareDevice(kRefDeviceGuid)}, kModes, {})},
                          mode(1280, 1024, 32)),
            S_OK);
  ASSERT_NE(fed.selected(), nullptr);
  EXPECT_EQ(fed.selected()->guid, kRgbDeviceGuid);
  EXPECT_TRUE(fed.selected()->windowed);
  EXPECT_FALSE(fed.selected()->isHardware);
}

TEST(DisplayDevices, SoftwareDevicesWithoutTheDesktopDepthRunFullScreen) {
  FedDevices fed;
  ASSERT_EQ(fed.enumerate({driver(true, {softwareDevice(kRgbDeviceGuid, DDBD_16)}, kModes, {})}, mode(1280, 1024, 32)),
            S_OK);
  ASSERT_NE(fed.selected(), nullptr);
  EXPECT_FALSE(fed.selected()->windowedCapable);
  EXPECT_FALSE(fed.selected()->windowed);
}

TEST(DisplayDevices, EightBitDesktopChoosesTheFirstHardwareDeviceForFullScreen) {
  FedDevices fed;
  std::vector<DisplayModeInfo> modes = kModes;
  modes.push_back(mode(1024, 768, 8));
  ASSERT_EQ(
      fed.enumerate({driver(true, {softwareDevice(kRgbDeviceGuid), hardwareDevice()}, modes, {})}, mode(1024, 768, 8)),
      S_OK);
  DeviceRecord* device = fed.selected();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->guid, kHardwareDeviceGuid);
  EXPECT_FALSE(device->windowed);
  for (const DriverRecord& d : displayDevices().drivers)
    for (const DeviceRecord& r : d.devices) {
      EXPECT_FALSE(r.windowedCapable);
      for (const ModeRecord& m : r.modes) EXPECT_NE(m.mode.bitsPerPixel, 8u);
    }
}

TEST(DisplayDevices, ModesAreFilteredByDepthAndSizeAndLabelled) {
  FedDevices fed;
  const std::vector<DisplayModeInfo> modes = {mode(320, 240, 16), mode(640, 400, 16), mode(640, 480, 16),
                                              mode(640, 480, 24), mode(800, 600, 32), mode(1024, 768, 15)};
  ASSERT_EQ(
      fed.enumerate({driver(true, {hardwareDevice(kHardwareDeviceGuid, DDBD_16)}, modes, {})}, mode(1024, 768, 16)),
      S_OK);
  const std::vector<ModeRecord>& kept = fed.selected()->modes;
  ASSERT_EQ(kept.size(), 2u);  // 16 bits at 640 × 480, and the unchecked 15-bit count
  EXPECT_EQ(kept[0].label, "640 x 480 x 16 - Hardware");
  EXPECT_EQ(kept[1].label, "1024 x 768 x 15 - Hardware");
}

TEST(DisplayDevices, StatusCodesWhenNothingCanBeSelected) {
  struct Case {
    const char* what;
    std::optional<std::vector<GraphicsDriverInfo>> drivers;
    Status expected;
  };
  const std::vector<DisplayModeInfo> tiny = {mode(320, 200, 16)};
  const Case cases[] = {
      {"no display library", std::nullopt, kNoDisplayLibrary},
      {"no driver", std::vector<GraphicsDriverInfo>{}, kNoDevices},
      {"devices without modes", std::vector{driver(true, {hardwareDevice()}, tiny, {})}, kNoCompatibleDevice},
      {"with a reference rasterizer",
       std::vector{driver(true, {hardwareDevice(), softwareDevice(kRefDeviceGuid)}, tiny, {})}, kNoCompatibleWithRef},
  };
  for (const Case& c : cases) {
    FedDevices fed;
    fed.source->list = c.drivers;
    fed.source->desktop = mode(1024, 768, 16);
    displayDevices().deviceSeen = false;
    EXPECT_EQ(enumerateDisplayDevices(acceptAllDevices, 0), c.expected) << c.what;
    EXPECT_EQ(getSelection(nullptr, nullptr), kNoDevices) << c.what;
  }
}

TEST(DisplayDevices, ConfirmationHookRejectsDevices) {
  FedDevices fed;
  fed.source->list = std::vector{driver(
      true, {hardwareDevice(kHardwareDeviceGuid, DDBD_16 | DDBD_32), softwareDevice(kRgbDeviceGuid)}, kModes, {})};
  fed.source->desktop = mode(1024, 768, 32);
  // Rejects devices that cannot render 24 bits: the hardware one here.
  const Status status = enumerateDisplayDevices(
      [](const DriverCaps&, const DeviceDescription& d) { return (d.renderBitDepth & DDBD_24) ? S_OK : E_FAIL; }, 0);
  ASSERT_EQ(status, S_OK);
  EXPECT_EQ(fed.selected()->guid, kRgbDeviceGuid);
  EXPECT_EQ(displayDevices().drivers[0].devices.size(), 1u);
}

TEST(DisplayDevices, SelectionRules) {
  FedDevices fed;
  const std::vector<DisplayModeInfo> modes = kModes;
  const Guid otherHardware{{7, 7, 7}};
  ASSERT_EQ(fed.enumerate({driver(true,
                                  {hardwareDevice(), softwareDevice(kRgbDeviceGuid), softwareDevice(kRefDeviceGuid),
                                   softwareDevice(kNullDeviceGuid)},
                                  modes, {}),
                           driver(false, {softwareDevice(kRgbDeviceGuid), hardwareDevice(otherHardware)}, modes, {})},
                          mode(1024, 768, 32)),
            S_OK);
  // Software devices of the second driver and the null device are not kept.
  EXPECT_EQ(displayDevices().drivers[0].devices.size(), 3u);
  EXPECT_EQ(displayDevices().drivers[1].devices.size(), 1u);
  struct Case {
    std::uint32_t rules;
    Guid expected;
    bool windowed;
  };
  const Case cases[] = {
      {0, kHardwareDeviceGuid, true},
      {kRuleNoWindowed, kHardwareDeviceGuid, false},
      {kRuleNoHardware, kRgbDeviceGuid, true},
      {kRuleNoHardware | kRuleNoWindowed, kRgbDeviceGuid, false},
      {kRuleRefRasterizer, kRefDeviceGuid, false},
      {kRuleOtherDriver, otherHardware, false},
      {kRulePrimaryDriver, kHardwareDeviceGuid, false},
  };
  for (const Case& c : cases) {
    for (DriverRecord& d : displayDevices().drivers)
      for (DeviceRecord& r : d.devices) r.windowed = false;
    ASSERT_EQ(selectDevice(c.rules), S_OK) << c.rules;
    ASSERT_NE(fed.selected(), nullptr);
    EXPECT_EQ(fed.selected()->guid, c.expected) << c.rules;
    EXPECT_EQ(fed.selected()->windowed, c.windowed) << c.rules;
  }
  freeDisplayDevices();
  ASSERT_EQ(fed.enumerate({driver(true, {hardwareDevice()}, modes, {})}, mode(1024, 768, 32)), S_OK);
  EXPECT_EQ(selectDevice(kRuleRgbRasterizer), kNoDeviceOfKind);
}

TEST(DisplayDevices, FullScreenModeFromTheSettings) {
  struct Case {
    const char* what;
    std::uint32_t depths;
    std::uint8_t screen, bitMode;
    DisplayModeInfo chosen;
    int count;
    std::uint8_t screenAfter, bitModeAfter;
  };
  const Case cases[] = {
      {"desktop size at 32 bits", DDBD_16 | DDBD_32, 0, 2, mode(1280, 1024, 32), 3, 0, 2},
      {"second 32-bit mode", DDBD_16 | DDBD_32, 2, 2, mode(800, 600, 32), 3, 2, 2},
      {"Screen beyond the list", DDBD_16 | DDBD_32, 5, 2, mode(1024, 768, 32), 3, 3, 2},
      {"no 32-bit modes", DDBD_16, 1, 2, mode(640, 480, 16), 2, 1, 0},
      {"24 bits is never used", DDBD_16 | DDBD_24 | DDBD_32, 1, 1, mode(1280, 1024, 32), 0, 0, 0},
      {"no mode of either depth", DDBD_24, 3, 2, mode(1280, 1024, 32), 0, 0, 0},
  };
  for (const Case& c : cases) {
    FedDevices fed;
    std::vector<DisplayModeInfo> modes = kModes;
    modes.push_back(mode(1024, 768, 24));
    ASSERT_EQ(
        fed.enumerate({driver(true, {hardwareDevice(kHardwareDeviceGuid, c.depths)}, modes, {})}, mode(1280, 1024, 32)),
        S_OK)
        << c.what;
    ScreenChoice choice{c.screen, c.bitMode};
    EXPECT_EQ(chooseFullScreenMode(choice), c.count) << c.what;
    EXPECT_EQ(displayDevices().chosenMode.width, c.chosen.width) << c.what;
    EXPECT_EQ(displayDevices().chosenMode.height, c.chosen.height) << c.what;
    EXPECT_EQ(displayDevices().chosenMode.bitsPerPixel, c.chosen.bitsPerPixel) << c.what;
    EXPECT_EQ(choice.screen, c.screenAfter) << c.what;
    EXPECT_EQ(choice.bitMode, c.bitModeAfter) << c.what;
  }
}

TEST(DisplayDevices, CurrentModeFollowsTheChosenModeAfterEnumeration) {
  FedDevices fed;
  const std::vector<DisplayModeInfo> modes = {mode(640, 480, 16), mode(1280, 1024, 32)};
  ASSERT_EQ(fed.enumerate({driver(true, {hardwareDevice()}, modes, {})}, mode(1280, 1024, 32)), S_OK);
  // The target is the desktop size at the chosen depth, and a deeper mode wins.
  EXPECT_EQ(fed.selected()->currentMode, 1);
}

}  // namespace
}  // namespace wavenel::test
