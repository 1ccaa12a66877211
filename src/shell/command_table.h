#pragma once
// Every keyboard command, declared once: its id, the name the accelerator
// file binds keys to, whether it needs the tuning mode, whether a held key
// repeats it, and what the shell and the scene each do with it. Plain data,
// so that the resource compiler reads the names from this same header.

#include <cstdint>
#include <string_view>

#include "settings/modes.h"

namespace wavenel {

// Command ids, as the accelerator table sends them.
enum Command : std::uint16_t {
  kCmdAbout = 40000,
  kCmdFullScreen = 40002,
  kCmdStatistics = 40003,
  kCmdExit = 40004,
  kCmdHelp = 40005,
  kCmdMouseExit = 40008,
  kCmdWireframe = 40009,
  kCmdBlankspace = 40023,
  kCmdRestore = 40036,
  kCmdSwallowCtrlAltDelete = 40037,
  kCmdSwallowAltTab = 40041,
  kCmdSwallowCtrlAltF = 40042,
  kCmdFlags = 40043,
  kCmdShade = 40045,
  kCmdLightMap = 40046,
  kCmdDebugView = 40047,
  kCmdDrop = 40071,
  kCmdView = 40072,
  kCmdFlagPositionFile = 40073,
  kCmdNext = 40074,
  kCmdWind = 40075,
  kCmdAmbientRedUp = 40076,
  kCmdAmbientGreenUp = 40077,
  kCmdAmbientBlueUp = 40078,
  kCmdAmbientRedDown = 40079,
  kCmdAmbientGreenDown = 40080,
  kCmdAmbientBlueDown = 40081,
  kCmdMaterialRedUp = 40082,
  kCmdMaterialGreenUp = 40083,
  kCmdMaterialBlueUp = 40084,
  kCmdMaterialRedDown = 40085,
  kCmdMaterialGreenDown = 40086,
  kCmdMaterialBlueDown = 40087,
  kCmdMaterialUp = 40088,
  kCmdMaterialDown = 40089,
  kCmdAmbientUp = 40090,
  kCmdAmbientDown = 40091,
  kCmdSpecularUp = 40092,
  kCmdSpecularDown = 40093,
  kCmdFlagZUp = 40094,
  kCmdFlagZDown = 40095,
  kCmdFlagXUp = 40096,
  kCmdFlagXDown = 40097,
  kCmdFlagYUp = 40098,
  kCmdFlagYDown = 40099,
  kCmdLightAUp = 40100,
  kCmdLightADown = 40101,
  kCmdLightBUp = 40102,
  kCmdLightBDown = 40103,
  kCmdTrianglePattern = 40104,
  kCmdTranslucent = 40105,
  kCmdFlagInfo = 40106,
  kCmdWindYUp = 40107,
  kCmdWindYDown = 40108,
  kCmdWindZUp = 40109,
  kCmdWindZDown = 40110,
  kCmdNormals = 40111,
  kCmdNormalsShifted = 40112,
  kCmdMeshNormals = 40113,
  kCmdSubdivisionUp = 40114,
  kCmdSubdivisionDown = 40115,
  kCmdSpectrumMap = 40118,
  kCmdTuning = 40121,
  kCmdStrips = 40122,
};

// The configuration dialog's pages, as the dialog numbers them.
enum class DialogPage : int { Options = 1, Flags = 2, Help = 4, About = 5 };

// The shell's part of a command, done before the scene's.
enum class ShellAction : std::uint8_t {
  None,
  AboutPage,
  HelpPage,
  FlagsPage,
  FullScreen,
  Statistics,
  Exit,
  MouseExit,
  Wireframe,
  Blankspace,
  Restore,
  View,
  FlagPositionFile,
  Wind,
  FlagInfo,
  Tuning,
  ManualPlacement,  // the position keys leave the chosen view for manual placement
};

// The scene's part of a command.
enum class SceneAction : std::uint8_t {
  None,
  ClearCounter,  // clear the whole target for the next frames
  Drop,
  Next,
  Ambient,   // step the ambient brightness
  Material,  // step the material colour
  Specular,
  LightAngleA,
  LightAngleB,
  MoveFlag,  // step the flag's origin
  MoveWind,  // step the wind's direction
  TrianglePattern,
  Subdivision,
  Shade,
  Translucent,
  Normals,
  MeshNormals,
  SpectrumMap,
  LightMap,
  Strips,
  DebugView,
};

// The component a step changes: x, y, z of a position, or a colour's red,
// green or blue channel (kept in the same x, y, z of its vector); All is
// the three colour channels together.
enum class Part : std::uint8_t { None, X, Y, Z, All, Red = X, Green = Y, Blue = Z };

// A line of the Help page's key list (and of the key tables of the README
// and the manual page): the keys as the page names them, and what they do.
struct HelpLine {
  std::string_view keys;  // empty: the command is not listed
  std::string_view text;  // English, UTF-8; the language modules carry it translated
};
// The keys that step through the modes name them after these.
inline constexpr std::string_view kWindCycle = "Cycle Wind", kViewCycle = "Cycle Flag View";

struct CommandRow {
  Command id;
  std::string_view name;  // what the accelerator file calls it
  bool tuningOnly;        // ignored while the tuning mode is off
  bool repeatsWhenHeld;   // steps of a value repeat on a held key; switches and dialogs do not
  ShellAction shell;
  SceneAction scene;
  Part part = Part::None;
  std::int8_t step = 0;  // +1 or -1 for steps
  HelpLine help{};
};

// The commands with a help line come first, in the order the Help page
// lists them.
inline constexpr CommandRow kCommandTable[] = {
    // clang-format off
    // id                      name                    tuning?  held?     shell              scene
    {kCmdExit,                 "Exit",                 false,   false,    ShellAction::Exit,       SceneAction::None, Part::None, 0,
     {"Esc", "Exits out of all dialogues, and the program"}},
    {kCmdFlags,                "Flags",                false,   false,    ShellAction::FlagsPage,  SceneAction::None, Part::None, 0,
     {"Spacebar", "Flag Settings"}},
    {kCmdAbout,                "About",                false,   false,    ShellAction::AboutPage,  SceneAction::None, Part::None, 0,
     {"A, F1", "About Flags"}},
    {kCmdWind,                 "Wind",                 false,   false,    ShellAction::Wind,       SceneAction::None, Part::None, 0,
     {"C", modeCycleText<kWindCycle, kWindModes>()}},
    {kCmdDrop,                 "Drop",                 false,   false,    ShellAction::None,       SceneAction::Drop, Part::None, 0,
     {"D", "Drop Flag"}},
    {kCmdFullScreen,           "FullScreen",           false,   false,    ShellAction::FullScreen, SceneAction::None, Part::None, 0,
     {"F", "Full screen mode/windowed mode"}},
    {kCmdHelp,                 "Help",                 false,   false,    ShellAction::HelpPage,   SceneAction::None, Part::None, 0,
     {"H", "Help"}},
    {kCmdFlagInfo,             "FlagInfo",             false,   false,    ShellAction::FlagInfo,   SceneAction::None, Part::None, 0,
     {"I", "Toggle Flag info"}},
    {kCmdMouseExit,            "MouseExit",            false,   false,    ShellAction::MouseExit,  SceneAction::None, Part::None, 0,
     {"M", "Toggle Exit on Mouse Move"}},
    {kCmdNext,                 "Next",                 false,   false,    ShellAction::None,       SceneAction::Next, Part::None, 0,
     {"N", "Next Flag"}},
    // Which settings R restores: those the keys change (the settings table's restoredByR).
    {kCmdRestore,              "Restore",              false,   false,    ShellAction::Restore,    SceneAction::None, Part::None, 0,
     {"R", "Restore all settings."}},
    {kCmdStatistics,           "Statistics",           false,   false,    ShellAction::Statistics, SceneAction::None, Part::None, 0,
     {"S", "Show frame rate, screen res, and settings"}},
    {kCmdBlankspace,           "Blankspace",           false,   false,    ShellAction::Blankspace, SceneAction::None, Part::None, 0,
     {"Ctrl+S", "Toggle the blank drawn into every frame"}},
    {kCmdFlagPositionFile,     "FlagPositionFile",     false,   false,    ShellAction::FlagPositionFile, SceneAction::None, Part::None, 0,
     {"T", "Create an empty flagpos.txt"}},
    {kCmdView,                 "View",                 false,   false,    ShellAction::View,       SceneAction::None, Part::None, 0,
     {"V", modeCycleText<kViewCycle, kViewModes>()}},
    {kCmdWireframe,            "Wireframe",            false,   false,    ShellAction::Wireframe,  SceneAction::ClearCounter, Part::None, 0,
     {"W", "Toggle normal render/wire frame Flag"}},
    {kCmdTuning,               "Tuning",               false,   false,    ShellAction::Tuning,     SceneAction::None},
    {kCmdSwallowCtrlAltDelete, "SwallowCtrlAltDelete", false,   false,    ShellAction::None,       SceneAction::None},
    {kCmdSwallowAltTab,        "SwallowAltTab",        false,   false,    ShellAction::None,       SceneAction::None},
    {kCmdSwallowCtrlAltF,      "SwallowCtrlAltF",      false,   false,    ShellAction::None,       SceneAction::None},
    // Tuning commands: colour and level steps of 1/64, position and direction steps of 0.15.
    {kCmdAmbientRedUp,         "AmbientRedUp",         true,    true,     ShellAction::None, SceneAction::Ambient, Part::Red, +1},
    {kCmdAmbientRedDown,       "AmbientRedDown",       true,    true,     ShellAction::None, SceneAction::Ambient, Part::Red, -1},
    {kCmdAmbientGreenUp,       "AmbientGreenUp",       true,    true,     ShellAction::None, SceneAction::Ambient, Part::Green, +1},
    {kCmdAmbientGreenDown,     "AmbientGreenDown",     true,    true,     ShellAction::None, SceneAction::Ambient, Part::Green, -1},
    {kCmdAmbientBlueUp,        "AmbientBlueUp",        true,    true,     ShellAction::None, SceneAction::Ambient, Part::Blue, +1},
    {kCmdAmbientBlueDown,      "AmbientBlueDown",      true,    true,     ShellAction::None, SceneAction::Ambient, Part::Blue, -1},
    {kCmdAmbientUp,            "AmbientUp",            true,    true,     ShellAction::None, SceneAction::Ambient, Part::All, +1},
    {kCmdAmbientDown,          "AmbientDown",          true,    true,     ShellAction::None, SceneAction::Ambient, Part::All, -1},
    {kCmdMaterialRedUp,        "MaterialRedUp",        true,    true,     ShellAction::None, SceneAction::Material, Part::Red, +1},
    {kCmdMaterialRedDown,      "MaterialRedDown",      true,    true,     ShellAction::None, SceneAction::Material, Part::Red, -1},
    {kCmdMaterialGreenUp,      "MaterialGreenUp",      true,    true,     ShellAction::None, SceneAction::Material, Part::Green, +1},
    {kCmdMaterialGreenDown,    "MaterialGreenDown",    true,    true,     ShellAction::None, SceneAction::Material, Part::Green, -1},
    {kCmdMaterialBlueUp,       "MaterialBlueUp",       true,    true,     ShellAction::None, SceneAction::Material, Part::Blue, +1},
    {kCmdMaterialBlueDown,     "MaterialBlueDown",     true,    true,     ShellAction::None, SceneAction::Material, Part::Blue, -1},
    {kCmdMaterialUp,           "MaterialUp",           true,    true,     ShellAction::None, SceneAction::Material, Part::All, +1},
    {kCmdMaterialDown,         "MaterialDown",         true,    true,     ShellAction::None, SceneAction::Material, Part::All, -1},
    {kCmdSpecularUp,           "SpecularUp",           true,    true,     ShellAction::None, SceneAction::Specular, Part::None, +1},
    {kCmdSpecularDown,         "SpecularDown",         true,    true,     ShellAction::None, SceneAction::Specular, Part::None, -1},
    {kCmdLightAUp,             "LightAUp",             true,    true,     ShellAction::None, SceneAction::LightAngleA, Part::None, +1},
    {kCmdLightADown,           "LightADown",           true,    true,     ShellAction::None, SceneAction::LightAngleA, Part::None, -1},
    {kCmdLightBUp,             "LightBUp",             true,    true,     ShellAction::None, SceneAction::LightAngleB, Part::None, +1},
    {kCmdLightBDown,           "LightBDown",           true,    true,     ShellAction::None, SceneAction::LightAngleB, Part::None, -1},
    {kCmdFlagXUp,              "FlagXUp",              true,    true,     ShellAction::ManualPlacement, SceneAction::MoveFlag, Part::X, +1},
    {kCmdFlagXDown,            "FlagXDown",            true,    true,     ShellAction::ManualPlacement, SceneAction::MoveFlag, Part::X, -1},
    {kCmdFlagYUp,              "FlagYUp",              true,    true,     ShellAction::ManualPlacement, SceneAction::MoveFlag, Part::Y, +1},
    {kCmdFlagYDown,            "FlagYDown",            true,    true,     ShellAction::ManualPlacement, SceneAction::MoveFlag, Part::Y, -1},
    {kCmdFlagZUp,              "FlagZUp",              true,    true,     ShellAction::ManualPlacement, SceneAction::MoveFlag, Part::Z, +1},
    {kCmdFlagZDown,            "FlagZDown",            true,    true,     ShellAction::ManualPlacement, SceneAction::MoveFlag, Part::Z, -1},
    {kCmdWindYUp,              "WindYUp",              true,    true,     ShellAction::None, SceneAction::MoveWind, Part::Y, +1},
    {kCmdWindYDown,            "WindYDown",            true,    true,     ShellAction::None, SceneAction::MoveWind, Part::Y, -1},
    {kCmdWindZUp,              "WindZUp",              true,    true,     ShellAction::None, SceneAction::MoveWind, Part::Z, +1},
    {kCmdWindZDown,            "WindZDown",            true,    true,     ShellAction::None, SceneAction::MoveWind, Part::Z, -1},
    {kCmdTrianglePattern,      "TrianglePattern",      true,    false,    ShellAction::None, SceneAction::TrianglePattern},
    {kCmdSubdivisionUp,        "SubdivisionUp",        true,    true,     ShellAction::None, SceneAction::Subdivision, Part::None, +1},
    {kCmdSubdivisionDown,      "SubdivisionDown",      true,    true,     ShellAction::None, SceneAction::Subdivision, Part::None, -1},
    {kCmdShade,                "Shade",                true,    false,    ShellAction::None, SceneAction::Shade},
    {kCmdTranslucent,          "Translucent",          true,    false,    ShellAction::None, SceneAction::Translucent},
    {kCmdNormals,              "Normals",              true,    false,    ShellAction::None, SceneAction::Normals},
    {kCmdNormalsShifted,       "NormalsShifted",       true,    false,    ShellAction::None, SceneAction::Normals},
    {kCmdMeshNormals,          "MeshNormals",          true,    false,    ShellAction::None, SceneAction::MeshNormals},
    {kCmdSpectrumMap,          "SpectrumMap",          true,    false,    ShellAction::None, SceneAction::SpectrumMap},
    {kCmdLightMap,             "LightMap",             true,    false,    ShellAction::None, SceneAction::LightMap},
    {kCmdStrips,               "Strips",               true,    false,    ShellAction::None, SceneAction::Strips},
    {kCmdDebugView,            "DebugView",            true,    false,    ShellAction::None, SceneAction::DebugView},
    // clang-format on
};

// The row of a command id; null for an id no key sends.
constexpr const CommandRow* findCommand(std::uint16_t id) {
  for (const CommandRow& row : kCommandTable)
    if (row.id == id) return &row;
  return nullptr;
}

// The row the accelerator file's name stands for; null when there is none.
constexpr const CommandRow* findCommand(std::string_view name) {
  for (const CommandRow& row : kCommandTable)
    if (row.name == name) return &row;
  return nullptr;
}

// No two rows share an id or a name.
constexpr bool commandsAreDistinct() {
  for (const CommandRow& a : kCommandTable)
    if (findCommand(a.id) != &a || findCommand(a.name) != &a) return false;
  return true;
}
static_assert(commandsAreDistinct());

}  // namespace wavenel
