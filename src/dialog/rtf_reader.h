#pragma once
// A reader of the small RTF subset that the flag information texts use:
// \rtf, \deftab, \fi, \li, \b, \b0, \par, \tab, groups and escaped
// characters. Other control words are skipped; destination groups
// ({\* ...}, font and colour tables) are dropped with their contents.

#include <string>
#include <string_view>
#include <vector>

namespace wavenel {

struct RtfRun {
  std::string text;  // code page 1252; '\t' for \tab
  bool bold = false;
};

struct RtfParagraph {
  int firstIndent = 0;  // twips, relative to leftIndent (negative: hanging)
  int leftIndent = 0;   // twips
  std::vector<RtfRun> runs;
};

struct RtfDocument {
  int defaultTab = 720;  // twips between default tab stops
  std::vector<RtfParagraph> paragraphs;
};

RtfDocument readRtf(std::string_view rtf);

// 1440 twips to the inch at 96 pixels to the inch.
constexpr int twipsToPixels(int twips) { return twips / 15; }

}  // namespace wavenel
