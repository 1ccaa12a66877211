#include "dialog/resolution_list.h"

namespace wavenel {
namespace {

bool usable(int depth) { return depth == kDepth16 || depth == kDepth32; }

// The modes of the depth, the wanted mode following them up to entry screen.
int listModes(DisplayModeTable& table, int depth, std::uint8_t screen, ResolutionList& list) {
  table.wantedMode = table.defaultMode;
  table.wantedMode.bitsPerPixel = bitsOfDepth(depth);
  table.currentMode = -1;
  int n = 0;
  for (std::size_t i = 0; i < table.modes.size(); ++i) {
    const DisplayModeRecord& mode = table.modes[i];
    if (mode.bitsPerPixel != bitsOfDepth(depth)) continue;
    ++n;
    list.entries.push_back(mode.text);
    if (n <= screen) {
      table.wantedMode = mode;
      table.currentMode = static_cast<int>(i);
    }
  }
  return n;
}

}  // namespace

int bitsOfDepth(int depth) { return depth == kDepth32 ? 32 : depth == kDepth24 ? 24 : 16; }

ResolutionList fillResolutions(DisplayModeTable& table, int depth, std::uint8_t& screen,
                               const std::string& defaultEntry) {
  ResolutionList list;
  for (;;) {
    list.entries.assign(1, defaultEntry);
    list.modesListed = usable(depth) ? listModes(table, depth, screen, list) : 0;
    if (list.modesListed > 0) break;
    if (depth != kDepth32) {
      table.wantedMode = table.defaultMode;
      table.wantedMode.bitsPerPixel = 16;
      table.currentMode = -1;
      depth = kDepth16;
      break;
    }
    list.depth32Disabled = true;
    depth = kDepth16;
  }
  list.depth = depth;
  if (screen > list.modesListed) screen = static_cast<std::uint8_t>(list.modesListed);
  return list;
}

}  // namespace wavenel
