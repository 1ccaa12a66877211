#pragma once
// Text written over each frame: the statistics line, the flag's name and
// the blank, all UTF-8. Colours are 0x00BBGGRR.

#include <cstdint>
#include <string>

namespace wavenel {

class RenderShell;

inline constexpr std::uint32_t kTextColour = 0x505000;
inline constexpr std::uint32_t kNameColour = 0xFFFFFF;
inline constexpr std::uint32_t kShadowColour = 0x0A0A0A;
inline constexpr const char* kBuildText = "N611.1.0.36";

// One line at (x, y) pixels of the back buffer; white text gets a dark
// shadow one pixel down and right.
void drawShellText(RenderShell& shell, std::int32_t x, std::int32_t y, const std::string& text);
void measureShellText(RenderShell& shell, const std::string& text, std::int32_t& width, std::int32_t& height);
// Counts the frame, updates the rate every 0.2 s and draws the line.
void drawStatistics(RenderShell& shell);
// The statistics line as drawn (exposed for tests).
std::string statisticsLine(RenderShell& shell, double framesPerSecond);
void drawFlagName(RenderShell& shell);

}  // namespace wavenel
