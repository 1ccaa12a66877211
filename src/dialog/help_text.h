#pragma once
// The key list of the Help page, read from the text resource "HELPTEXT":
// key and function separated by runs of tab, carriage return and line feed.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wavenel {

struct HelpRow {
  std::string keys;      // UTF-8
  std::string function;  // UTF-8
};

// Pieces taken two at a time; an incomplete last pair is dropped. The text
// is read by its size: the resource has no terminator.
std::vector<HelpRow> splitHelpText(std::string_view text);

}  // namespace wavenel
