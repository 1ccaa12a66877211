#pragma once
// Settings that differ from the defaults in every row, with values a load
// keeps: what the tests use to see which rows an operation touches.

#include <cstdint>
#include <vector>

#include "settings/settings.h"

namespace wavenel::test {

// The flag set of otherThanDefaults(): three ids, none of the default set.
inline const std::vector<std::int32_t> kOtherFlagSet = {16, 250, 60008};

// A number or switch other than its default, in its range and needing all
// of its stored width (a wide value past one byte).
inline std::int32_t otherValue(const SettingRow& row) {
  switch (row.range.kind) {
    case SettingRange::Switch:
      return row.defaultValue ? 0 : 1;
    case SettingRange::Bounded:
      return row.defaultValue == row.range.high ? row.range.low : row.range.high;
    case SettingRange::Any:
      break;
  }
  return row.width == 1 ? 200 : 70000;
}

inline bool isFlagSetRow(const SettingRow& row) {
  return std::holds_alternative<FlagSetTable SaverSettings::*>(row.member);
}

inline std::vector<std::int32_t> storedIds(const SaverSettings& s) {
  return {s.flagSet.begin() + 1, s.flagSet.begin() + 1 + s.flagSet[0]};
}

inline SaverSettings otherThanDefaults() {
  SaverSettings s;
  for (const SettingRow& row : kSettingRows) setSettingValue(s, row, otherValue(row));
  s.flagSet.fill(0);
  s.flagSet[0] = static_cast<std::int32_t>(kOtherFlagSet.size());
  for (std::size_t i = 0; i < kOtherFlagSet.size(); ++i) s.flagSet[1 + i] = kOtherFlagSet[i];
  return s;
}

// Whether a row holds the same value in both records.
inline bool sameSetting(const SettingRow& row, const SaverSettings& a, const SaverSettings& b) {
  return isFlagSetRow(row) ? storedIds(a) == storedIds(b) : settingValue(a, row) == settingValue(b, row);
}

}  // namespace wavenel::test
