#pragma once
// The small preview inside another program's window: the preview picture
// at the window's top-left corner on black, 10 ms after the start and then
// every 500 ms, until the window goes or the process is asked to end.

#include <cstdint>

namespace wavenel {

int runPreview(std::uint64_t parentWindow);

}  // namespace wavenel
