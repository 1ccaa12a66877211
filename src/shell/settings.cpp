#include "shell/settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <span>
#include <type_traits>

#include "library/flag_catalog.h"
#include "library/texts.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/registry_store.h"

namespace wavenel {
namespace {

constexpr std::uint32_t kWriteErrorId = 301;
constexpr std::size_t kInstallDirLimit = 1000;  // bytes, terminator included

// A field's bytes in memory (little-endian, low-order first).
struct FieldBytes {
  void* data;
  std::size_t size;
  bool isBool;  // a switch: any nonzero stored byte is on
};

struct SettingRow {
  const char* name;     // the stored value's name
  std::size_t width;    // stored bytes
  bool anyWidth;        // also accepted as one byte or as four
  std::function<FieldBytes(SaverSettings&)> field;
};

template <typename T>
FieldBytes bytesOf(T& v) {
  return {&v, sizeof v, std::is_same_v<T, bool>};
}

#define SETTING(name, width, anyWidth, member) \
  SettingRow { name, width, anyWidth, [](SaverSettings& s) { return bytesOf(s.member); } }

// Every stored value but FlagSet, in the order they are written.
const SettingRow kRows[] = {
    SETTING("Screen", 1, false, screen),
    SETTING("ScreenBitMode", 1, false, screenBitMode),
    SETTING("NoCompressedTextures", 1, false, noCompressedTextures),
    SETTING("Blankspace", 1, false, blankspace),
    SETTING("FlagInfoMode", 1, false, flagInfoMode),
    SETTING("SwitchDelay", 4, true, switchDelay),
    SETTING("Windmode", 1, false, windMode),
    SETTING("RandomizeFlags", 1, false, randomizeFlags),
    SETTING("Viewmode", 1, false, viewMode),
    SETTING("MouseExit", 1, false, mouseExit),
    SETTING("OnTop", 1, false, onTop),
    SETTING("DisableSleep", 1, false, disableSleep),
    SETTING("Limit60", 1, false, limit60),
    SETTING("MSecPerFrame", 4, true, mSecPerFrame),
    SETTING("SelectedFolder", 4, false, selectedFolder),
};
#undef SETTING

// The order in which values are read.
const char* const kLoadOrder[] = {"Screen",      "ScreenBitMode", "FlagInfoMode", "SwitchDelay",
                                  "Windmode",    "Viewmode",      "RandomizeFlags", "MouseExit",
                                  "Blankspace",  "OnTop",         "DisableSleep", "Limit60",
                                  "MSecPerFrame", "NoCompressedTextures"};

const SettingRow& row(const char* name) {
  return *std::find_if(std::begin(kRows), std::end(kRows),
                       [name](const SettingRow& r) { return std::strcmp(r.name, name) == 0; });
}

// Stored bytes go to the low-order end; a value wider than the stored
// width is cut to it. The rest of the field is cleared, so a one-byte
// SwitchDelay of 45 reads as 45 whatever the field held before.
void readValue(const RegistryKey& key, const SettingRow& r, SaverSettings& s) {
  auto it = key.find(r.name);
  if (it == key.end() || it->second.type != RegistryValue::Type::Binary || it->second.data.empty()) return;
  const auto& stored = it->second.data;
  FieldBytes f = r.field(s);
  std::size_t width = r.anyWidth ? f.size : r.width;
  std::size_t n = std::min({stored.size(), width, f.size});
  if (f.isBool) {
    *static_cast<bool*>(f.data) = stored[0] != 0;
    return;
  }
  std::memset(f.data, 0, f.size);
  std::memcpy(f.data, stored.data(), n);
}

// Values outside their ranges (a hand-edited file) fall back to defaults,
// since they index tables elsewhere.
void clampRanges(SaverSettings& s) {
  const SaverSettings d;
  if (s.screenBitMode > 2) s.screenBitMode = d.screenBitMode;
  if (s.windMode < 0 || s.windMode > 3) s.windMode = d.windMode;
  if (s.viewMode < 0 || s.viewMode > 3) s.viewMode = 0;  // manual placement (4) is never kept
  if (s.flagInfoMode != 0) s.flagInfoMode = 1;
  if (s.randomizeFlags != 0) s.randomizeFlags = 1;
  if (s.mSecPerFrame < 1) s.mSecPerFrame = d.mSecPerFrame;
  if (s.switchDelay < 1) s.switchDelay = d.switchDelay;
}

std::vector<unsigned char> lowBytes(FieldBytes f, std::size_t width) {
  std::vector<unsigned char> out(width, 0);
  std::memcpy(out.data(), f.data, std::min(width, f.size));
  return out;
}

// The stored flag set: its count word, then up to 999 ids. A count larger
// than the stored ids, or than the table, is cut to what is there.
void readFlagSet(const RegistryKey& key, SaverSettings& s) {
  auto it = key.find("FlagSet");
  if (it == key.end() || it->second.data.size() < 4) return;
  const auto& stored = it->second.data;
  std::int32_t count = 0;
  std::memcpy(&count, stored.data(), 4);
  std::size_t available = std::min<std::size_t>((stored.size() - 4) / 4, kFlagSetWords - 1);
  std::size_t n = count <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(count), available);
  s.flagSet.fill(0);
  s.flagSet[0] = static_cast<std::int32_t>(n);
  std::memcpy(s.flagSet.data() + 1, stored.data() + 4, 4 * n);
}

std::vector<unsigned char> flagSetBytes(const SaverSettings& s) {
  std::size_t n = static_cast<std::size_t>(std::clamp<std::int32_t>(s.flagSet[0], 0, kFlagSetWords - 1));
  std::vector<unsigned char> out(4 * n + 4);
  std::int32_t count = static_cast<std::int32_t>(n);
  std::memcpy(out.data(), &count, 4);
  std::memcpy(out.data() + 4, s.flagSet.data() + 1, 4 * n);
  return out;
}

// Each override and the field it stands in for.
struct OverrideRow {
  std::optional<std::int32_t> RunOverrides::*given;
  std::int32_t SaverSettings::*field;
};
const OverrideRow kOverrideRows[] = {
    {&RunOverrides::windMode, &SaverSettings::windMode},
    {&RunOverrides::viewMode, &SaverSettings::viewMode},
    {&RunOverrides::switchDelay, &SaverSettings::switchDelay},
    {&RunOverrides::flagInfoMode, &SaverSettings::flagInfoMode},
};

// The run's overrides, and the values they stand in for as last loaded.
struct OverrideState {
  RunOverrides given;
  SaverSettings stored;
};
OverrideState& overrideState() {
  static OverrideState state;
  return state;
}

void applyRunOverrides(SaverSettings& s) {
  OverrideState& o = overrideState();
  o.stored = s;
  for (const OverrideRow& r : kOverrideRows)
    if (o.given.*r.given) s.*r.field = *(o.given.*r.given);
}

// What a save writes: an overridden value the user has not changed goes
// back to the stored one.
SaverSettings withoutRunOverrides(const SaverSettings& s) {
  const OverrideState& o = overrideState();
  SaverSettings out = s;
  for (const OverrideRow& r : kOverrideRows)
    if (o.given.*r.given && s.*r.field == *(o.given.*r.given)) out.*r.field = o.stored.*r.field;
  return out;
}

void loadStoredSettings() {
  SaverSettings& s = settings();
  s.screen = 0;
  RegistryStore store(RegistryStore::defaultFile());
  store.load();
  const RegistryKey* key = store.openKey(kSettingsKey);
  if (!key) return;
  for (const char* name : kLoadOrder) readValue(*key, row(name), s);
  readFlagSet(*key, s);
  readValue(*key, row("SelectedFolder"), s);
  clampRanges(s);
  freeList(catalog().flagSet);
  catalog().flagSet = loadList(std::span<const std::int32_t>(s.flagSet), true);
}

}  // namespace

void setRunOverrides(const RunOverrides& overrides) { overrideState().given = overrides; }

SaverSettings& settings() {
  static SaverSettings instance;
  return instance;
}

void loadSettings() {
  loadStoredSettings();
  applyRunOverrides(settings());
}

bool saveSettings() {
  RegistryStore store(RegistryStore::defaultFile());
  // Other keys and values in the file are kept, also those another
  // process writes while this save runs.
  const bool saved = store.update([](RegistryStore& current) {
    RegistryKey& key = current.createKey(kSettingsKey);
    SaverSettings s = withoutRunOverrides(settings());
    for (const SettingRow& r : kRows) key[r.name] = RegistryValue::binary(lowBytes(r.field(s), r.width));
    key["FlagSet"] = RegistryValue::binary(flagSetBytes(s));
  });
  if (saved) return true;
  const int reason = errno;  // of the save's failed call
  showMessageBox(" ", text(kWriteErrorId, "Could not write to Registry."), MessageIcon::Error);
  // The message box keeps the program's text; the file and the system's reason go to the log.
  std::fprintf(stderr, "wavenel: could not write the settings to %s: %s\n", store.file().c_str(),
               std::strerror(reason));
  return false;
}

std::string installFolder() {
  RegistryStore store(RegistryStore::defaultFile());
  store.load();
  std::string folder;
  if (const RegistryKey* key = store.openKey(kSettingsKey)) {
    auto it = key->find("InstallDir");
    if (it != key->end() && it->second.type == RegistryValue::Type::String) {
      folder.assign(it->second.data.begin(), it->second.data.end());
      folder = folder.substr(0, std::min(folder.find('\0'), kInstallDirLimit - 1));
    }
  }
  // No key, or no InstallDir: the user's data folder is the installation folder.
  if (folder.empty()) folder = userDataDirectory().string();
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace wavenel
