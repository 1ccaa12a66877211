#pragma once
// The user's settings that survive between runs, stored as named binary
// values under the program's key of the settings store.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "settings/modes.h"

namespace wavenel {

inline constexpr const char* kSettingsKey = "Software\\Strevin\\Quorvane\\Wavenel";

// The stored form of the flag set: a count word and up to 999 ids.
inline constexpr std::size_t kFlagSetWords = 1000;
using FlagSetTable = std::array<std::int32_t, kFlagSetWords>;

// Values one run uses in place of the stored ones (from its command line).
// Every load applies them; a save writes the stored value back for each
// one the user did not change during the run.
struct RunOverrides {
  std::optional<WindMode> windMode;
  std::optional<ViewMode> viewMode;          // one of kViewModes
  std::optional<std::int32_t> switchDelay;   // seconds
  std::optional<std::int32_t> flagInfoMode;  // 0 hides the flag's name
};

// Every field is a row of kSettingRows below, which gives its default.
struct SaverSettings {
  constexpr SaverSettings();

  std::uint8_t screen;          // 0 desktop resolution, k >= 1 the k-th mode of the depth
  std::uint8_t screenBitMode;   // 0 = 16, 1 = 24, 2 = 32 bits per pixel
  std::int32_t flagInfoMode;    // 1 shows the flag's name
  std::int32_t switchDelay;     // seconds between two flags
  WindMode windMode;            // stored as its value, one byte
  std::int32_t randomizeFlags;  // 1 plays the set in random order
  ViewMode viewMode;            // one byte; the manual placement is never kept
  bool mouseExit;               // mouse or key input ends the full-screen saver
  bool blankspace;              // draw one blank through the text layer each frame
  bool onTop;                   // keep the window above others when windowed
  bool disableSleep;            // refuse monitor power-down
  bool limit60;                 // pace frames by a timer of mSecPerFrame
  std::int32_t mSecPerFrame;    // frame period in milliseconds
  bool noCompressedTextures;
  std::int32_t selectedFolder;  // index in the Flags page's folder list
  std::int32_t language;        // the texts' language, packed (library/languages.h); 0 follows the system
  FlagSetTable flagSet;

  static constexpr FlagSetTable defaultFlagSet() {
    FlagSetTable t{};
    const std::int32_t ids[] = {250, 295, 307, 346, 373, 424, 480};
    t[0] = 7;
    for (int i = 0; i < 7; ++i) t[1 + i] = ids[i];
    return t;
  }
};

using SettingMember = std::variant<std::uint8_t SaverSettings::*, std::int32_t SaverSettings::*,
                                   bool SaverSettings::*, WindMode SaverSettings::*, ViewMode SaverSettings::*,
                                   FlagSetTable SaverSettings::*>;
// The run's value of a setting, when it has one.
using RunOverrideMember = std::variant<std::monostate, std::optional<std::int32_t> RunOverrides::*,
                                       std::optional<WindMode> RunOverrides::*, std::optional<ViewMode> RunOverrides::*>;

// What a load does with a stored value the program cannot use (a
// hand-edited file): such values index tables elsewhere.
struct SettingRange {
  enum Kind : std::uint8_t {
    Any,      // every value is kept
    Switch,   // any nonzero value is on (1)
    Bounded,  // outside low to high the default stands in
  };
  Kind kind = Any;
  std::int32_t low = 0, high = 0;
};
inline constexpr SettingRange kAnyValue{}, kSwitch{SettingRange::Switch};
constexpr SettingRange between(std::int32_t low, std::int32_t high) { return {SettingRange::Bounded, low, high}; }
constexpr SettingRange atLeast(std::int32_t low) { return between(low, std::numeric_limits<std::int32_t>::max()); }
// The values of a mode table's rows.
template <class Mode, std::size_t N>
constexpr SettingRange modes(const ModeRow<Mode> (&)[N]) { return between(0, static_cast<std::int32_t>(N) - 1); }

struct SettingRow {
  const char* name;  // the stored value's name
  SettingMember member;
  std::size_t width;          // stored bytes, the field's low-order end; 0: the flag set's count word and ids
  std::int32_t defaultValue;  // the flag set's is SaverSettings::defaultFlagSet()
  SettingRange range;
  int loadOrder;     // place among the reads of a load, from 0
  bool restoredByR;  // the R key puts the default back
  bool keptByCancel;  // the dialog's Cancel puts back the value it had when the dialog opened
  RunOverrideMember runOverride{};  // stands in during a run
};

// Every stored value, in the order a save writes them.
inline constexpr SettingRow kSettingRows[] = {
    // name                  member                               width default range        load   R      Cancel
    {"Screen",               &SaverSettings::screen,               1, 0,  kAnyValue,    0,  false, true},
    {"ScreenBitMode",        &SaverSettings::screenBitMode,        1, 0,  between(0, 2), 1, false, true},
    {"NoCompressedTextures", &SaverSettings::noCompressedTextures, 1, 0,  kSwitch,      13, false, false},
    {"Blankspace",           &SaverSettings::blankspace,           1, 0,  kSwitch,       8, true,  false},
    {"FlagInfoMode",         &SaverSettings::flagInfoMode,         1, 1,  kSwitch,       2, true,  true, &RunOverrides::flagInfoMode},
    {"SwitchDelay",          &SaverSettings::switchDelay,          4, 18, atLeast(1),    3, false, true, &RunOverrides::switchDelay},
    {"Windmode",             &SaverSettings::windMode,             1, 0,  modes(kWindModes), 4, true, true, &RunOverrides::windMode},
    {"RandomizeFlags",       &SaverSettings::randomizeFlags,       1, 0,  kSwitch,       6, false, true},
    // The manual placement is never kept.
    {"Viewmode",             &SaverSettings::viewMode,             1, 0,  modes(kViewModes), 5, true, true, &RunOverrides::viewMode},
    {"MouseExit",            &SaverSettings::mouseExit,            1, 1,  kSwitch,       7, true,  true},
    {"OnTop",                &SaverSettings::onTop,                1, 0,  kSwitch,       9, false, true},
    {"DisableSleep",         &SaverSettings::disableSleep,         1, 0,  kSwitch,      10, false, true},
    {"Limit60",              &SaverSettings::limit60,              1, 1,  kSwitch,      11, false, true},
    {"MSecPerFrame",         &SaverSettings::mSecPerFrame,         4, 16, atLeast(1),   12, false, true},
    {"SelectedFolder",       &SaverSettings::selectedFolder,       4, 0,  kAnyValue,    15, false, true},
    {"FlagSet",              &SaverSettings::flagSet,              0, 0,  kAnyValue,    14, false, false},
    {"Language",             &SaverSettings::language,             4, 0,  kAnyValue,    16, false, true},
};

// A number's or switch's value, widened; the flag set has none (0).
constexpr std::int32_t settingValue(const SaverSettings& s, const SettingRow& row) {
  return std::visit(
      [&s](auto member) -> std::int32_t {
        if constexpr (std::is_same_v<decltype(member), FlagSetTable SaverSettings::*>) return 0;
        else return static_cast<std::int32_t>(s.*member);
      },
      row.member);
}

// Sets a number or switch (a switch is on for any nonzero value); the flag
// set is left alone.
constexpr void setSettingValue(SaverSettings& s, const SettingRow& row, std::int32_t value) {
  std::visit(
      [&s, value](auto member) {
        using Field = std::remove_reference_t<decltype(s.*member)>;
        if constexpr (std::is_same_v<Field, bool>) s.*member = value != 0;
        else if constexpr (!std::is_same_v<Field, FlagSetTable>) s.*member = static_cast<Field>(value);
      },
      row.member);
}

// The run's value of the row's setting, widened, if the run gives one.
constexpr std::optional<std::int32_t> runOverrideValue(const RunOverrides& o, const SettingRow& row) {
  return std::visit(
      [&o](auto member) -> std::optional<std::int32_t> {
        if constexpr (std::is_same_v<decltype(member), std::monostate>) return std::nullopt;
        else if (!(o.*member)) return std::nullopt;
        else return static_cast<std::int32_t>(*(o.*member));
      },
      row.runOverride);
}

constexpr SaverSettings::SaverSettings() : flagSet(defaultFlagSet()) {
  for (const SettingRow& row : kSettingRows) setSettingValue(*this, row, row.defaultValue);
}

// Copies the fields of the rows that pick marks (restoredByR, keptByCancel).
void copySettings(const SaverSettings& from, SaverSettings& to, bool SettingRow::*pick);

// The process-wide settings.
SaverSettings& settings();

// The run's overrides, applied by every later load.
void setRunOverrides(const RunOverrides& overrides);

// Reads every stored value into settings(); silent on failure. Rebuilds the
// catalogue's flag set from the stored FlagSet, dropping unknown ids.
void loadSettings();
// The catalogue's flag set from settings().flagSet, unknown ids removed.
void reloadFlagSet();
// One stored number or switch as a load would read it (its default when
// not stored), without touching settings(): what start-up needs before
// anything else is read.
std::int32_t loadStoredValue(std::string_view name);
// Writes every value of settings(); shows a message when the store cannot
// be written. Returns whether it was written.
bool saveSettings();
// The InstallDir value, without a trailing '/'; when the key is missing,
// the user's data folder stands in.
std::string installFolder();
// Where the user's photos are kept: installFolder() + "/MyPhotos".
std::string photoFolderPath();

}  // namespace wavenel
