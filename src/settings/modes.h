#pragma once
// The wind and view modes, each one row: its stored value, its word on the
// command line (and in XScreenSaver's settings file), the label the dialog,
// the Help page and the statistics line show, and the entry of
// XScreenSaver's settings menu. Everything that names a mode reads these.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "library/texts.h"

namespace wavenel {

enum class WindMode : std::int32_t { Gusty = 0, Windy = 1, Blustery = 2, Hurricane = 3 };
enum class ViewMode : std::int32_t { Scenic = 0, CloseUp = 1, Macro = 2, Centered = 3, Manual = 4 };

template <class Mode>
struct ModeRow {
  Mode mode;
  const char* word;   // --wind gusty; matched without regard to case
  const char* label;  // as the dialog's button shows it, translated in the "dialog" context
  const char* menu;   // the settings menu's entry (desktop/wavenel.xml)
};

// In value order: a mode's row is kWindModes[value].
inline constexpr ModeRow<WindMode> kWindModes[] = {
    {WindMode::Gusty,     "gusty",     translatable("dialog", "Gusty"),     "Gusty wind"},
    {WindMode::Windy,     "windy",     translatable("dialog", "Windy"),     "Windy"},
    {WindMode::Blustery,  "blustery",  translatable("dialog", "Blustery"),  "Blustery wind"},
    {WindMode::Hurricane, "hurricane", translatable("dialog", "Hurricane"), "Hurricane"},
};

// The views one can choose and keep; the manual placement (a flag moved
// with the mouse) is none of them.
inline constexpr ModeRow<ViewMode> kViewModes[] = {
    {ViewMode::Scenic,   "scenic",   translatable("dialog", "Scenic"),   "Scenic view"},
    {ViewMode::CloseUp,  "closeup",  translatable("dialog", "Close Up"), "Close up"},
    {ViewMode::Macro,    "macro",    translatable("dialog", "Macro"),    "Macro"},
    {ViewMode::Centered, "centered", translatable("dialog", "Centered"), "Centered"},
};

template <class Mode, std::size_t N>
constexpr bool inValueOrder(const ModeRow<Mode> (&rows)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (static_cast<std::size_t>(rows[i].mode) != i) return false;
  return true;
}
static_assert(inValueOrder(kWindModes) && inValueOrder(kViewModes), "a mode's row must be at its value");

// The row of a mode, or null for a value no row has (the manual placement).
template <class Mode, std::size_t N>
constexpr const ModeRow<Mode>* findMode(const ModeRow<Mode> (&rows)[N], Mode mode) {
  const auto i = static_cast<std::size_t>(mode);
  return static_cast<std::int32_t>(mode) >= 0 && i < N ? &rows[i] : nullptr;
}

// The mode after `mode` as a key steps through the table: after the last,
// or a value no row has, the first.
template <class Mode, std::size_t N>
constexpr Mode nextMode(const ModeRow<Mode> (&rows)[N], Mode mode) {
  const ModeRow<Mode>* row = findMode(rows, mode);
  return row && row != &rows[N - 1] ? row[1].mode : rows[0].mode;
}

// The rows' words, in value order.
template <class Mode, std::size_t N>
constexpr std::array<const char*, N> modeWords(const ModeRow<Mode> (&rows)[N]) {
  std::array<const char*, N> words{};
  for (std::size_t i = 0; i < N; ++i) words[i] = rows[i].word;
  return words;
}

namespace detail {
template <class Mode, std::size_t N>
constexpr std::size_t cycleLength(std::string_view title, const ModeRow<Mode> (&rows)[N]) {
  std::size_t n = title.size() + 2;  // ": "
  for (const ModeRow<Mode>& row : rows) n += std::string_view(row.label).size() + 1;
  return n - 1;
}
template <const std::string_view& kTitle, const auto& kRows>
inline constexpr auto kCycleText = [] {
  std::array<char, cycleLength(kTitle, kRows)> text{};
  std::size_t at = 0;
  auto put = [&](std::string_view part) {
    for (char c : part) text[at++] = c;
  };
  put(kTitle);
  put(": ");
  for (const auto& row : kRows) {
    if (&row != &kRows[0]) put("/");
    put(row.label);
  }
  return text;
}();
}  // namespace detail

// "Title: Label/Label/...", the labels in value order: a help line for a
// key that steps through the modes.
template <const std::string_view& kTitle, const auto& kRows>
constexpr std::string_view modeCycleText() {
  return {detail::kCycleText<kTitle, kRows>.data(), detail::kCycleText<kTitle, kRows>.size()};
}

}  // namespace wavenel
