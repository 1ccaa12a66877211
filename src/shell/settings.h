#pragma once
// The user's settings that survive between runs, stored as named binary
// values under the program's key of the settings store.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace wavenel {

enum class WindMode : std::int32_t { Gusty = 0, Windy = 1, Blustery = 2, Hurricane = 3 };
enum class ViewMode : std::int32_t { Scenic = 0, CloseUp = 1, Macro = 2, Centered = 3, Manual = 4 };

inline constexpr const char* kSettingsKey = "Software\\Strevin\\Quorvane\\Wavenel";

// The stored form of the flag set: a count word and up to 999 ids.
inline constexpr std::size_t kFlagSetWords = 1000;
using FlagSetTable = std::array<std::int32_t, kFlagSetWords>;

struct SaverSettings {
  std::uint8_t screen = 0;          // 0 desktop resolution, k >= 1 the k-th mode of the depth
  std::uint8_t screenBitMode = 0;   // 0 = 16, 1 = 24, 2 = 32 bits per pixel
  std::int32_t flagInfoMode = 1;    // 1 shows the flag's name
  std::int32_t switchDelay = 18;    // seconds between two flags
  std::int32_t windMode = 0;        // WindMode
  std::int32_t randomizeFlags = 0;  // 1 plays the set in random order
  std::int32_t viewMode = 0;        // ViewMode; 4 (manual) is never kept
  bool mouseExit = true;            // mouse or key input ends the full-screen saver
  bool blankspace = false;          // draw one blank through the text layer each frame
  bool onTop = false;               // keep the window above others when windowed
  bool disableSleep = false;        // refuse monitor power-down
  bool limit60 = true;              // pace frames by a timer of mSecPerFrame
  std::int32_t mSecPerFrame = 16;   // frame period in milliseconds
  bool noCompressedTextures = false;
  std::int32_t selectedFolder = 0;  // index in the Flags page's folder list
  FlagSetTable flagSet = defaultFlagSet();

  static constexpr FlagSetTable defaultFlagSet() {
    FlagSetTable t{};
    const std::int32_t ids[] = {250, 295, 307, 346, 373, 424, 480};
    t[0] = 7;
    for (int i = 0; i < 7; ++i) t[1 + i] = ids[i];
    return t;
  }
};

// The process-wide settings.
SaverSettings& settings();

// Values one run uses in place of the stored ones (from its command line).
// Every load applies them; a save writes the stored value back for each
// one the user did not change during the run.
struct RunOverrides {
  std::optional<std::int32_t> windMode;      // WindMode
  std::optional<std::int32_t> viewMode;      // ViewMode 0 to 3
  std::optional<std::int32_t> switchDelay;   // seconds
  std::optional<std::int32_t> flagInfoMode;  // 0 hides the flag's name
};
void setRunOverrides(const RunOverrides& overrides);

// Reads every stored value into settings(); silent on failure. Rebuilds the
// catalogue's flag set from the stored FlagSet, dropping unknown ids.
void loadSettings();
// Writes every value of settings(); shows a message when the store cannot
// be written. Returns whether it was written.
bool saveSettings();
// The InstallDir value, without a trailing '/'; when the key is missing,
// the user's data folder stands in.
std::string installFolder();

}  // namespace wavenel
