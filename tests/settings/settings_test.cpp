#include "settings/settings.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "library/flag_catalog.h"
#include "platform/registry_store.h"
#include "support/setting_values.h"
#include "support/temp_dir.h"

namespace wavenel::test {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings() = SaverSettings{};
    catalog().clear();
  }
  void TearDown() override {
    settings() = SaverSettings{};
    catalog().clear();
  }

  std::filesystem::path storeFile() const { return dir / "config/wavenel/settings.reg"; }

  // Writes raw values into the store, as a hand-edited file would.
  void store(const std::vector<std::pair<std::string, std::vector<unsigned char>>>& values) {
    RegistryStore s(storeFile());
    s.load();
    RegistryKey& key = s.createKey(kSettingsKey);
    for (const auto& [name, bytes] : values) key[name] = RegistryValue::binary(bytes);
    ASSERT_TRUE(s.save());
  }

  void addFlag(std::int32_t id) {
    CatalogRecord r;
    r.id = id;
    appendRecord(r);
  }

  TempDir dir;
  ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").string()};
  ScopedEnv data{"XDG_DATA_HOME", (dir / "data").string()};
};

TEST_F(SettingsTest, FirstRunKeepsDefaultsAndTheFirstSaveWritesEveryValue) {
  settings().screen = 3;
  loadSettings();
  EXPECT_EQ(settings().screen, 0);
  EXPECT_EQ(settings().switchDelay, 18);
  EXPECT_TRUE(settings().mouseExit);
  ASSERT_TRUE(saveSettings());

  RegistryStore s(storeFile());
  ASSERT_TRUE(s.load());
  const RegistryKey* key = s.openKey(kSettingsKey);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->size(), std::size(kSettingRows));
  EXPECT_EQ(key->at("SwitchDelay").data, (std::vector<unsigned char>{18, 0, 0, 0}));
  EXPECT_EQ(key->at("Windmode").data, (std::vector<unsigned char>{0}));
  EXPECT_EQ(key->at("FlagSet").data.size(), 32u);
}

// The little-endian low-order bytes of a value, as the store holds them.
std::vector<unsigned char> lowBytes(std::int32_t v, std::size_t width) {
  std::vector<unsigned char> out;
  for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
  return out;
}

TEST_F(SettingsTest, TheTableGivesTheDefaultsAndAFirstSaveWritesThemAtTheirWidths) {
  const SaverSettings defaults;
  ASSERT_TRUE(saveSettings());
  RegistryStore s(storeFile());
  ASSERT_TRUE(s.load());
  const RegistryKey* key = s.openKey(kSettingsKey);
  ASSERT_NE(key, nullptr);
  for (const SettingRow& row : kSettingRows) {
    ASSERT_TRUE(key->contains(row.name)) << row.name;
    if (isFlagSetRow(row)) {
      EXPECT_EQ(defaults.flagSet, SaverSettings::defaultFlagSet());
      continue;
    }
    EXPECT_EQ(settingValue(defaults, row), row.defaultValue) << row.name;
    EXPECT_EQ(key->at(row.name).data, lowBytes(row.defaultValue, row.width)) << row.name;
  }
}

TEST_F(SettingsTest, EveryRowRoundTripsThroughSaveAndLoad) {
  const SaverSettings changed = otherThanDefaults();
  settings() = changed;
  ASSERT_TRUE(saveSettings());
  settings() = SaverSettings{};
  for (std::int32_t id : kOtherFlagSet) addFlag(id);
  loadSettings();
  for (const SettingRow& row : kSettingRows) {
    EXPECT_TRUE(sameSetting(row, settings(), changed)) << row.name;
    EXPECT_FALSE(sameSetting(row, settings(), SaverSettings{})) << row.name;
  }
  EXPECT_EQ(std::vector<std::int32_t>(catalog().flagSet.ids.begin(), catalog().flagSet.ids.end()), kOtherFlagSet);
}

TEST_F(SettingsTest, ValuesRoundTripThroughSaveAndLoad) {
  SaverSettings& s = settings();
  s.switchDelay = 300;
  s.windMode = WindMode::Hurricane;
  s.mouseExit = false;
  s.mSecPerFrame = 33;
  s.selectedFolder = 4;
  s.flagSet = {2, 16, 60008};
  ASSERT_TRUE(saveSettings());
  settings() = SaverSettings{};
  addFlag(16);
  CatalogRecord folder;
  folder.id = 60008;
  appendRecord(folder);
  loadSettings();
  EXPECT_EQ(s.switchDelay, 300);
  EXPECT_EQ(s.windMode, WindMode::Hurricane);
  EXPECT_FALSE(s.mouseExit);
  EXPECT_EQ(s.mSecPerFrame, 33);
  EXPECT_EQ(s.selectedFolder, 4);
  EXPECT_EQ(std::vector<std::int32_t>(catalog().flagSet.ids.begin(), catalog().flagSet.ids.end()),
            (std::vector<std::int32_t>{16, 60008}));
}

TEST_F(SettingsTest, StoredValuesAreReadByTheirRules) {
  settings().switchDelay = 300;
  store({{"Viewmode", {4}},                 // manual placement is never kept
         {"SwitchDelay", {45}},             // one byte is taken as its value
         {"MSecPerFrame", {20, 0, 0, 0}},
         {"Screen", {5, 1}},                // wider than its field: cut
         {"Windmode", {9}},                 // out of range: default
         {"MouseExit", {2}},
         {"FlagSet", {3, 0, 0, 0, 7, 0, 0, 0}}});
  addFlag(250);
  loadSettings();
  SaverSettings& s = settings();
  EXPECT_EQ(s.viewMode, ViewMode::Scenic);
  EXPECT_EQ(s.switchDelay, 45);
  EXPECT_EQ(s.mSecPerFrame, 20);
  EXPECT_EQ(s.screen, 5);
  EXPECT_EQ(s.windMode, WindMode::Gusty);
  EXPECT_TRUE(s.mouseExit);
  EXPECT_EQ(s.flagSet[0], 1);  // the count is cut to the ids stored
  EXPECT_EQ(s.flagSet[1], 7);
  EXPECT_TRUE(catalog().flagSet.ids.empty());  // 7 is not in the catalogue
}

TEST_F(SettingsTest, AnOverlongFlagSetIsCutToTheTable) {
  std::vector<unsigned char> bytes;
  auto put = [&](std::int32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  put(1500);
  for (int i = 0; i < 1500; ++i) put(250);
  store({{"FlagSet", bytes}});
  addFlag(250);
  loadSettings();
  EXPECT_EQ(settings().flagSet[0], 999);
  EXPECT_EQ(catalog().flagSet.ids.size(), 999u);
}

TEST_F(SettingsTest, InstallFolderFallsBackToTheUsersDataFolder) {
  EXPECT_EQ(installFolder(), (dir / "data/Wavenel").string());
  EXPECT_EQ(photoFolderPath(), (dir / "data" / "Wavenel" / "MyPhotos").string());
  RegistryStore s(storeFile());
  s.createKey(kSettingsKey)["InstallDir"] = RegistryValue::string("/opt/wavenel/");
  ASSERT_TRUE(s.save());
  EXPECT_EQ(installFolder(), "/opt/wavenel");
}

// Two programs saving their settings at once (the dialog and a running
// saver, say), again and again, while a third reads: every read finds a
// whole file with the installation folder, which neither of them writes.
TEST_F(SettingsTest, TwoProcessesSavingAtOnceLeaveAWholeFileEveryTime) {
  RegistryStore s(storeFile());
  s.createKey(kSettingsKey)["InstallDir"] = RegistryValue::string("/opt/wavenel");
  ASSERT_TRUE(s.save());
  std::vector<pid_t> savers;
  for (WindMode windMode : {WindMode::Windy, WindMode::Blustery}) {
    const pid_t child = ::fork();
    if (child == 0) {
      settings().windMode = windMode;
      bool ok = true;
      for (int round = 0; round < 200; ++round) ok = saveSettings() && ok;
      ::_exit(ok ? 0 : 1);
    }
    savers.push_back(child);
  }
  const pid_t reader = ::fork();
  if (reader == 0) {
    bool whole = true;
    for (int i = 0; i < 3000 && whole; ++i) {
      whole = installFolder() == "/opt/wavenel";
      RegistryStore store(storeFile());
      const RegistryKey* key = store.load() ? store.openKey(kSettingsKey) : nullptr;
      whole = whole && key && (key->size() == 1 || key->size() == std::size(kSettingRows) + 1);  // before the first save, or every value
    }
    ::_exit(whole ? 0 : 1);
  }
  for (pid_t child : savers) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
  }
  int status = 0;
  ::waitpid(reader, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a read found a torn or emptied file";
  EXPECT_EQ(installFolder(), "/opt/wavenel");
  loadSettings();
  EXPECT_TRUE(settings().windMode == WindMode::Windy || settings().windMode == WindMode::Blustery);
}

TEST_F(SettingsTest, AnUnwritableStoreShowsTheMessageAndKeepsTheSettings) {
  writeFile(dir / "config/wavenel", std::string("a file where the folder should be"));
  std::filesystem::create_directories(dir / "config");
  writeFile(dir / "config/wavenel", std::string("x"));
  settings().windMode = WindMode::Blustery;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(saveSettings());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(" : Could not write to Registry."), std::string::npos) << said;
  // The file and the system's reason follow the program's text.
  EXPECT_NE(said.find((dir / "config/wavenel/settings.reg").string() + ": Not a directory"), std::string::npos) << said;
  EXPECT_EQ(settings().windMode, WindMode::Blustery);
}


TEST_F(SettingsTest, RunOverridesAreUsedButOnlyValuesChangedDuringTheRunAreStored) {
  store({{"Windmode", {1}}, {"SwitchDelay", {45, 0, 0, 0}}, {"Viewmode", {2}}});
  RunOverrides o;
  o.windMode = WindMode::Hurricane;
  o.switchDelay = 9;
  o.viewMode = ViewMode::CloseUp;
  o.flagInfoMode = 0;
  setRunOverrides(o);
  loadSettings();
  EXPECT_EQ(settings().windMode, WindMode::Hurricane);
  EXPECT_EQ(settings().switchDelay, 9);
  EXPECT_EQ(settings().viewMode, ViewMode::CloseUp);
  EXPECT_EQ(settings().flagInfoMode, 0);
  settings().viewMode = ViewMode::Centered;  // the V key during the run
  ASSERT_TRUE(saveSettings());
  setRunOverrides({});
  settings() = SaverSettings{};
  loadSettings();
  EXPECT_EQ(settings().windMode, WindMode::Windy);
  EXPECT_EQ(settings().switchDelay, 45);
  EXPECT_EQ(settings().viewMode, ViewMode::Centered);
  EXPECT_EQ(settings().flagInfoMode, 1);  // never stored: the default
}

// A run loads twice (start-up and window creation). Where the store has no
// value, the second load must not take the first one's override for the
// stored value: the override would be written back as the user's choice.
TEST_F(SettingsTest, RunOverridesNeverReachTheStoreWhereItHasNoValue) {
  struct Case {
    const char* what;
    bool fileWithoutTheValues;
  };
  for (const Case c : {Case{"no settings file", false}, Case{"a file without those values", true}}) {
    std::filesystem::remove_all(dir / "config");
    if (c.fileWithoutTheValues) store({{"Screen", {0}}});
    RunOverrides o;
    o.windMode = WindMode::Hurricane;
    o.switchDelay = 7;
    o.viewMode = ViewMode::Macro;
    o.flagInfoMode = 0;
    setRunOverrides(o);
    settings() = SaverSettings{};
    loadSettings();
    loadSettings();
    EXPECT_EQ(settings().windMode, WindMode::Hurricane) << c.what;
    EXPECT_EQ(settings().switchDelay, 7) << c.what;
    ASSERT_TRUE(saveSettings());
    setRunOverrides({});

    RegistryStore written(storeFile());
    written.load();
    const RegistryKey* key = written.openKey(kSettingsKey);
    ASSERT_NE(key, nullptr) << c.what;
    const SaverSettings defaults;
    for (const SettingRow& row : kSettingRows) {
      if (std::holds_alternative<std::monostate>(row.runOverride)) continue;
      settings() = SaverSettings{};
      setSettingValue(settings(), row, otherValue(row));
      loadSettings();
      EXPECT_EQ(settingValue(settings(), row), settingValue(defaults, row)) << c.what << ": " << row.name;
    }
  }
}

}  // namespace
}  // namespace wavenel::test
