#pragma once
// The texts written over a frame: the two fonts, made at their first use
// and kept for the run, and the lines queued until the frame is presented.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render_system.h"
#include "platform/text_renderer.h"

namespace wavenel {

class FrameTexts {
 public:
  // Queues a line at (x, y) pixels from the target's top-left in colour
  // 0x00BBGGRR, in the name font or the ordinary one.
  void draw(std::int32_t x, std::int32_t y, const std::string& text, std::uint32_t colour, bool nameFont);
  void measure(const std::string& text, bool nameFont, std::int32_t& width, std::int32_t& height);
  // Blends the queued lines into the target and empties the queue.
  void flush(RenderSurface& target);

 private:
  struct QueuedText {
    std::int32_t x, y;
    TextMask mask;
    std::uint32_t colour;
  };
  const TextRenderer& font(bool nameFont);

  std::unique_ptr<TextRenderer> nameFont_, plainFont_;
  std::vector<QueuedText> texts_;
};

}  // namespace wavenel
