#include "dialog/help_text.h"

namespace wavenel {

std::vector<HelpRow> splitHelpText(std::string_view text) {
  constexpr std::string_view kSeparators = "\t\r\n";
  std::vector<std::string> pieces;
  std::size_t pos = text.find_first_not_of(kSeparators);
  while (pos != std::string_view::npos) {
    std::size_t end = text.find_first_of(kSeparators, pos);
    pieces.emplace_back(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
    pos = end == std::string_view::npos ? end : text.find_first_not_of(kSeparators, end);
  }
  std::vector<HelpRow> rows;
  for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) rows.push_back({pieces[i], pieces[i + 1]});
  return rows;
}

}  // namespace wavenel
