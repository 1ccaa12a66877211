#pragma once
// The small record shared by the preview window and the saver window.

#include <cstdint>

namespace wavenel {

struct SaverWindowState {
  std::uint64_t window = 0;         // the window's id, 0 before it exists
  std::int32_t cursorX = 0, cursorY = 0;  // pointer position when the window was made
  bool dialogInFront = false;       // a dialog covers the saver
  std::uint32_t createdTick = 0;    // preview: when the window was made
  std::uint32_t timer = 0;          // 0 = none
  bool previewDraws = false;
};

}  // namespace wavenel
