#pragma once
// The two pictures drawn for the program itself rather than taken from the
// flag data: the maker's banner and a hue sweep, both 2:3. The archive
// builder flies them as bonus flags; the program also carries the banner
// among its own resources as the flag of last resort.

#include <string>

namespace wavenel::pack {

// An SVG path of a five-pointed star around (cx, cy), point up.
std::string starPath(double cx, double cy, double outer, double inner);

// "BONUS-STREVIN" (the maker's banner) or "BONUS-SPECTRUM" (a hue sweep);
// throws std::runtime_error for any other code.
std::string drawnPicture(const std::string& code);

}  // namespace wavenel::pack
