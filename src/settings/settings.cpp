#include "settings/settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <type_traits>
#include <variant>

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

FieldBytes bytesOf(SaverSettings& s, const SettingRow& row) {
  return std::visit(
      [&s](auto member) {
        auto& field = s.*member;
        return FieldBytes{&field, sizeof field, std::is_same_v<std::remove_reference_t<decltype(field)>, bool>};
      },
      row.member);
}

bool isFlagSet(const SettingRow& row) { return std::holds_alternative<FlagSetTable SaverSettings::*>(row.member); }

// The rows' indices in the order a load reads them; every place is taken once.
constexpr auto kLoadSequence = [] {
  constexpr std::size_t kRows = std::size(kSettingRows);
  std::array<std::size_t, kRows> order{};
  order.fill(kRows);
  for (std::size_t i = 0; i < kRows; ++i) order.at(static_cast<std::size_t>(kSettingRows[i].loadOrder)) = i;
  return order;
}();
static_assert(std::ranges::none_of(kLoadSequence, [](std::size_t i) { return i == std::size(kSettingRows); }),
              "two settings share a place in the load order");
// Fails to compile when a field of SaverSettings has no row to give its default.
[[maybe_unused]] constexpr SaverSettings kDefaults;

// Stored bytes go to the low-order end; a value wider than the stored
// width is cut to it. The rest of the field is cleared, so a one-byte
// SwitchDelay of 45 reads as 45 whatever the field held before.
void readValue(const RegistryKey& key, const SettingRow& r, SaverSettings& s) {
  auto it = key.find(r.name);
  if (it == key.end() || it->second.type != RegistryValue::Type::Binary || it->second.data.empty()) return;
  const auto& stored = it->second.data;
  FieldBytes f = bytesOf(s, r);
  std::size_t n = std::min({stored.size(), r.width, f.size});
  if (f.isBool) {
    *static_cast<bool*>(f.data) = stored[0] != 0;
    return;
  }
  std::memset(f.data, 0, f.size);
  std::memcpy(f.data, stored.data(), n);
}

void clampRanges(SaverSettings& s) {
  for (const SettingRow& row : kSettingRows) {
    const std::int32_t v = settingValue(s, row);
    if (row.range.kind == SettingRange::Switch && v != 0) setSettingValue(s, row, 1);
    if (row.range.kind == SettingRange::Bounded && (v < row.range.low || v > row.range.high))
      setSettingValue(s, row, row.defaultValue);
  }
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
  for (const SettingRow& row : kSettingRows)
    if (auto given = runOverrideValue(o.given, row)) setSettingValue(s, row, *given);
}

// What a save writes: an overridden value the user has not changed goes
// back to the stored one.
SaverSettings withoutRunOverrides(const SaverSettings& s) {
  const OverrideState& o = overrideState();
  SaverSettings out = s;
  for (const SettingRow& row : kSettingRows) {
    const std::optional<std::int32_t> given = runOverrideValue(o.given, row);
    if (given && settingValue(s, row) == *given) setSettingValue(out, row, settingValue(o.stored, row));
  }
  return out;
}

// A settings file that is there but cannot be read is told once, not at
// each of the run's loads.
void load(RegistryStore& store) {
  static std::string told;
  if (store.load() || store.problem().empty()) return;
  const std::string line = "wavenel: the settings in " + store.file().string() + " were not read: " + store.problem();
  if (line != told) std::fprintf(stderr, "%s\n", line.c_str());
  told = line;
}

void loadStoredSettings() {
  SaverSettings& s = settings();
  s.screen = 0;
  RegistryStore store(RegistryStore::defaultFile());
  load(store);
  const RegistryKey* key = store.openKey(kSettingsKey);
  if (!key) return;
  for (std::size_t i : kLoadSequence) {
    if (isFlagSet(kSettingRows[i])) readFlagSet(*key, s);
    else readValue(*key, kSettingRows[i], s);
  }
  clampRanges(s);
  reloadFlagSet();
}

}  // namespace

void setRunOverrides(const RunOverrides& overrides) { overrideState().given = overrides; }

void copySettings(const SaverSettings& from, SaverSettings& to, bool SettingRow::*pick) {
  for (const SettingRow& row : kSettingRows)
    if (row.*pick) std::visit([&](auto member) { to.*member = from.*member; }, row.member);
}

void reloadFlagSet() {
  freeList(catalog().flagSet);
  catalog().flagSet = loadList(std::span<const std::int32_t>(settings().flagSet), true);
}

SaverSettings& settings() {
  static SaverSettings instance;
  return instance;
}

void loadSettings() {
  // A value the store lacks keeps what memory holds: that must be the
  // stored value, not the run's override, or a save would write the
  // override as if the user had chosen it.
  settings() = withoutRunOverrides(settings());
  loadStoredSettings();
  applyRunOverrides(settings());
}

std::int32_t loadStoredValue(std::string_view name) {
  SaverSettings s;
  RegistryStore store(RegistryStore::defaultFile());
  load(store);
  const RegistryKey* key = store.openKey(kSettingsKey);
  for (const SettingRow& row : kSettingRows) {
    if (row.name != name) continue;
    if (key && !isFlagSet(row)) readValue(*key, row, s);
    return settingValue(s, row);
  }
  return 0;
}

bool saveSettings() {
  RegistryStore store(RegistryStore::defaultFile());
  // Other keys and values in the file are kept, also those another
  // process writes while this save runs.
  const bool saved = store.update([](RegistryStore& current) {
    RegistryKey& key = current.createKey(kSettingsKey);
    SaverSettings s = withoutRunOverrides(settings());
    for (const SettingRow& row : kSettingRows)
      key[row.name] = RegistryValue::binary(isFlagSet(row) ? flagSetBytes(s) : lowBytes(bytesOf(s, row), row.width));
  });
  if (saved) return true;
  const std::string reason = store.problem().empty() ? std::strerror(errno) : store.problem();
  showMessageBox(" ", text(kWriteErrorId, "Could not write to Registry."), MessageIcon::Error);
  // The message box keeps the program's text; the file and the reason go to the log.
  std::fprintf(stderr, translated("wavenel: could not write the settings to %s: %s\n"), store.file().string().c_str(),
               reason.c_str());
  return false;
}

std::string photoFolderPath() { return installFolder() + "/MyPhotos"; }

std::string installFolder() {
  RegistryStore store(RegistryStore::defaultFile());
  load(store);
  std::string folder;
  if (const RegistryKey* key = store.openKey(kSettingsKey)) {
    auto it = key->find("InstallDir");
    if (it != key->end() && it->second.type == RegistryValue::Type::String) {
      folder.assign(it->second.data.begin(), it->second.data.end());
      folder = folder.substr(0, std::min(folder.find('\0'), kInstallDirLimit - 1));
    }
  }
  // No key, or no InstallDir: the user's data folder is the installation folder.
  if (folder.empty()) folder = utf8FromPath(userDataDirectory());
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace wavenel
