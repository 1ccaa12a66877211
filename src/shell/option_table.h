#pragma once
// The long options and the Windows switches, each declared once: the
// parser, the usage text, the checks of the installed XScreenSaver settings
// and man page, and the translators' template (tools/rescomp) read these
// tables. Plain data, so that the resource compiler reads this same header.

#include <span>

#include "settings/modes.h"

namespace wavenel {

enum class OptionId { Help, Version, Root, Window, WindowId, Fps, Wind, View, Delay, NoName, Name, Wireframe, Snapshot, Size, Seconds, Flag, Display, WindowSystem, Language, Seed, AddToXScreenSaver };

struct OptionSpec {
  OptionId id;
  const char* name;                     // taken after one dash or two
  const char* value;                    // the value's placeholder in the usage; null for a switch
  std::span<const char* const> choices; // the values a choice takes, in the order of its setting
  const char* help;                     // the usage line, English; shown translated
  bool userSetting;                     // a choice for a run that a settings program offers
};

// A Windows switch as the usage text shows it.
struct SwitchSpec {
  const char* form;
  const char* help;
};

// The usage text's own lines, English; shown translated.
inline constexpr const char* kUsageWord = "Usage:";
inline constexpr const char* kSwitchesHeading = "Windows switches (with / or -, any letter case; the first one counts):";
inline constexpr const char* kOptionsHeading = "Options (with - or --; those for a run are not stored):";

inline constexpr auto kWindChoices = modeWords(kWindModes);
inline constexpr auto kViewChoices = modeWords(kViewModes);
inline constexpr const char* kNameChoices[] = {"off", "on"};                                // FlagInfoMode order
inline constexpr const char* kWindowSystemChoices[] = {"x11", "wayland"};

inline constexpr OptionSpec kLongOptions[] = {
    {OptionId::Help, "help", nullptr, {}, "print this text and exit (also -h and /?)", false},
    {OptionId::Version, "version", nullptr, {}, "print the title and version and exit", false},
    {OptionId::Root, "root", nullptr, {}, "draw in $XSCREENSAVER_WINDOW when set (XScreenSaver), else full screen", false},
    {OptionId::Window, "window", nullptr, {}, "run in a window", false},
    {OptionId::WindowId, "window-id", "N", {}, "draw inside X window N (a settings preview) and end with it", false},
    {OptionId::Fps, "fps", nullptr, {}, "show the statistics line (frame rate)", true},
    {OptionId::Wind, "wind", nullptr, kWindChoices, "the wind for this run", true},
    {OptionId::View, "view", nullptr, kViewChoices, "the view for this run", true},
    {OptionId::Delay, "delay", "SECONDS", {}, "seconds between two flags for this run (1 to 3600)", true},
    {OptionId::NoName, "no-name", nullptr, {}, "do not write the flag's name over the picture (as --name off)", false},
    {OptionId::Name, "name", nullptr, kNameChoices, "write the flag's name over the picture for this run, or not", true},
    {OptionId::Wireframe, "wireframe", nullptr, {}, "draw the flag as lines", true},
    {OptionId::Snapshot, "snapshot", "FILE.png", {}, "run off screen and write the last frame to FILE.png", false},
    {OptionId::Size, "size", "WxH", {}, "the snapshot's size in pixels (16x16 to 8192x8192, default 1280x720)", false},
    {OptionId::Seconds, "seconds", "S", {}, "simulated seconds before the snapshot (0 to 600, default 6)", false},
    {OptionId::Flag, "flag", "ID", {}, "the flag to fly in the snapshot (an id `flagpack list` shows)", false},
    {OptionId::Display, "display", "NAME", {}, "the X display to show on, instead of $DISPLAY", false},
    {OptionId::WindowSystem, "window-system", nullptr, kWindowSystemChoices,
     "show on this window system, not the one the environment names", false},
    {OptionId::Language, "language", "CODE", {},
     "show the texts in this language (a code such as de or pt_BR; en for English), not in your locale's", false},
    {OptionId::Seed, "seed", "N", {}, "start the scene's random numbers from N (0 to 4294967295): same options, same pictures", false},
    {OptionId::AddToXScreenSaver, "add-to-xscreensaver", nullptr, {}, "add Wavenel to your XScreenSaver list (~/.xscreensaver) and exit", false},
};

inline constexpr SwitchSpec kWindowsSwitches[] = {
    {"/s", "the full-screen saver (any other letter too)"},
    {"/c[:N]", "the configuration dialog, owned by window N (also with no switch)"},
    {"/p N", "the small preview inside X window N"},
    {"/a N", "change the password (nothing to do on Linux)"},
    {"/t", "a test run: full screen, not announced as a screen saver"},
};

}  // namespace wavenel
