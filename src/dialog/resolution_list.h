#pragma once
// The Options page's resolution list: entry 0 is the desktop's own mode,
// then the selected device's modes of the chosen colour depth. Depth 24
// is never offered; a depth without modes falls back (32 to 16, 16 to the
// default mode).

#include <cstdint>
#include <string>
#include <vector>

#include "dialog/dialog_owner.h"

namespace wavenel {

inline constexpr int kDepth16 = 0, kDepth24 = 1, kDepth32 = 2;  // ScreenBitMode values

struct ResolutionList {
  std::vector<std::string> entries;  // UTF-8; entry 0 the default resolution
  int depth = kDepth16;              // the depth the list was filled for (maybe lowered)
  bool depth32Disabled = false;      // the "32 bit" button is disabled and unchecked
  int modesListed = 0;               // entries after entry 0
};

int bitsOfDepth(int depth);

// Fills the list for depth and sets the wanted and current mode of table to
// entry screen; screen is cut to the number of modes listed.
ResolutionList fillResolutions(DisplayModeTable& table, int depth, std::uint8_t& screen,
                               const std::string& defaultEntry);

}  // namespace wavenel
