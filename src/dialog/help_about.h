#pragma once
// What the Help and About pages show, in UTF-8: the key list with
// its columns, and the About page's link, notice, credits and build text.

#include <optional>
#include <string>
#include <vector>

#include "dialog/help_text.h"
#include "library/texts.h"

namespace wavenel {

inline constexpr const char* kBuildText = "N611.1.0.36";

// The key list's three columns: an empty first one, the keys centred, and
// the functions filling the rest (width -1), at least as wide as their header.
enum class ColumnAlign { Centre, Left };
struct HelpColumn {
  const char* title;  // English; shown translated
  int width;  // pixels; -1 fills the rest
  ColumnAlign align;
};
inline constexpr HelpColumn kHelpColumns[] = {
    {"I", 0, ColumnAlign::Centre},
    {translatable("Keys"), 160, ColumnAlign::Centre},
    {translatable("Functions"), -1, ColumnAlign::Left}};

// The rows of "HELPTEXT" from the language module (or the program); none
// when the text is missing, and then the list has no columns either.
std::optional<std::vector<HelpRow>> helpRows();

struct AboutTexts {
  std::string link;     // string 434
  std::string notice;   // string 431
  std::string credits;  // the "CREDITS" text, or the built-in one
};
AboutTexts aboutTexts();

// The build label: kBuildText while the build display is on, else empty.
const char* buildLabel();
void switchBuildDisplay();

}  // namespace wavenel
