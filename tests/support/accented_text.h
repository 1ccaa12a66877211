#pragma once
// Texts are UTF-8: an accented letter is one glyph as wide as its plain
// letter, not the two or three letters its bytes give in code page 1252.
// Held against both text renderers, fontconfig's and GDI's.
#include <gtest/gtest.h>

#include "platform/text_renderer.h"

namespace wavenel::test {

inline void expectAccentsAsWideAsPlainLetters(const TextRenderer& font) {
  struct Case {
    const char* text;
    const char* plain;  // the same advances without accents
  } cases[] = {{"\xC3\xA9", "e"}, {"\xC3\xB1" "and\xC3\xBA \xC3\xA9t\xC3\xA9", "nandu ete"}};
  for (const Case& c : cases) {
    int w = 0, h = 0, plainWidth = 0, plainHeight = 0;
    font.measure(c.text, w, h);
    font.measure(c.plain, plainWidth, plainHeight);
    EXPECT_GT(w, 0) << c.text;
    EXPECT_EQ(w, plainWidth) << c.text;
    EXPECT_EQ(font.render(c.text).width, plainWidth) << c.text;
  }
}

}  // namespace wavenel::test
