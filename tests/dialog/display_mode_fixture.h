#pragma once
// Display mode tables as the device enumeration would hand them to the dialog.

#include <string>
#include <vector>

#include "dialog/dialog_owner.h"

namespace wavenel::test {

inline DisplayModeRecord mode(int w, int h, int bits) {
  return {w, h, bits, std::to_string(w) + " x " + std::to_string(h) + " x " + std::to_string(bits) + " - Hardware"};
}

inline DisplayModeTable table(std::vector<DisplayModeRecord> modes) {
  DisplayModeTable t;
  t.modes = std::move(modes);
  return t;
}

}  // namespace wavenel::test
