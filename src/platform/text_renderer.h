#pragma once
// Text for the frame: fonts found by family (on Linux through fontconfig,
// where "Times New Roman" resolves to a metric-compatible face, and a
// missing family, said once on standard error, to any font there is; on
// Windows by GDI), rendered into coverage masks that the back buffer
// blends in. A line with characters the font lacks (Japanese in a Latin
// font) is drawn in a face that has them: on Linux the one fontconfig
// offers for them, on Windows GDI's font linking.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wavenel {

// A rendered line: 8-bit coverage, top row first.
struct TextMask {
  int width = 0, height = 0;
  std::vector<std::uint8_t> coverage;
};

struct FontSpec {
  std::string family;  // the font family's name
  int points = 13;     // at 96 dots per inch
  bool bold = false;
};

class TextRenderer {
 public:
  explicit TextRenderer(const FontSpec& font);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  bool valid() const { return font_ != nullptr; }
  // The font file (Linux) or the face the system chose (Windows).
  const std::string& fontFile() const { return file_; }
  // text is UTF-8. An empty or unrenderable text gives an empty
  // mask. The last few lines are kept: most frames draw the same texts.
  const TextMask& render(const std::string& text) const;
  // Width and height in pixels of the line as render() would draw it.
  void measure(const std::string& text, int& width, int& height) const;

 private:
  TextMask renderNew(const std::string& text) const;
  // The font that has every character of text: ours, else a fallback face.
  void* fontFor(const std::string& text) const;

  std::string file_, family_;
  int points_ = 0;
  std::shared_ptr<void> font_;  // the system's font, closed with the last copy
  mutable std::vector<std::pair<std::string, std::shared_ptr<void>>> fallbacks_;  // by file
  static constexpr std::size_t kKept = 8;
  mutable std::vector<std::pair<std::string, TextMask>> kept_;  // most recent last
};

// Blends a mask in colour 0x00BBGGRR into 32-bit 0x??RRGGBB pixels.
void blendMask(const TextMask& mask, int x, int y, std::uint32_t colour, std::uint32_t* pixels, int width,
               int height, int pitchWords);

}  // namespace wavenel
