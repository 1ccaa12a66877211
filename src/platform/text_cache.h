#pragma once
// Internal to the platforms' text renderers: the last few lines drawn are
// kept, since most frames draw the same texts.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_renderer.h"

namespace wavenel {

// The kept mask of text, or the one draw(text) makes, kept from then on in
// place of the least recently used when limit are kept.
template <typename Draw>
const TextMask& keptOrDrawn(std::vector<std::pair<std::string, TextMask>>& kept, std::size_t limit,
                            const std::string& text, Draw draw) {
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (kept[i].first != text) continue;
    std::rotate(kept.begin() + static_cast<std::ptrdiff_t>(i), kept.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                kept.end());
    return kept.back().second;
  }
  if (kept.size() == limit) kept.erase(kept.begin());
  kept.emplace_back(text, draw(text));
  return kept.back().second;
}

}  // namespace wavenel
