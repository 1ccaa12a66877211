#include "flag/texture_format.h"

#include <algorithm>
#include <cstring>

namespace wavenel {

namespace {

constexpr std::uint32_t kWideAlphaBits = 0x0FF00000;

std::uint32_t channel(std::uint32_t argb, int shift, int bits) { return ((argb >> shift) & 0xFF) >> (8 - bits); }

std::uint32_t toA4R4G4B4(std::uint32_t p) {
  return channel(p, 24, 4) << 12 | channel(p, 16, 4) << 8 | channel(p, 8, 4) << 4 | channel(p, 0, 4);
}

std::uint32_t toA1R5G5B5(std::uint32_t p) {
  std::uint32_t alpha = (p >> 24) != 0 ? 0x8000 : 0;
  return alpha | channel(p, 16, 5) << 10 | channel(p, 8, 5) << 5 | channel(p, 0, 5);
}

std::uint32_t toR5G6B5(std::uint32_t p) { return channel(p, 16, 5) << 11 | channel(p, 8, 6) << 5 | channel(p, 0, 5); }

int bytesPerTexel(int score) { return score == 7 || score == 4 ? 4 : 2; }

}  // namespace

int scorePixelFormat(const TexturePixelFormat& f) {
  if ((f.flags & kUnusableFormatFlags) != 0 || f.bitCount < 16 || f.fourCC != 0) return 0;
  if (f.bitCount == 32) return (f.alphaMask & kWideAlphaBits) != 0 ? 7 : 4;
  if (f.bitCount != 16) return 0;
  if (f.alphaMask == 0xF000) return 6;
  if (f.alphaMask == 0x8000) return 5;
  if (f.greenMask == 0x07E0) return 3;
  if (f.greenMask == 0x03E0) return 2;
  if (f.greenMask == 0x00F0) return 1;
  return 0;
}

int choosePixelFormat(std::span<const TexturePixelFormat> formats) {
  int best = -1, bestScore = 0;
  for (std::size_t i = 0; i < formats.size(); ++i) {
    int score = scorePixelFormat(formats[i]);
    if (score > bestScore) best = static_cast<int>(i), bestScore = score;
  }
  return best;
}

std::uint32_t convertPixel(std::uint32_t argb, int score) {
  switch (score) {
    case 6:
    case 1: return toA4R4G4B4(argb);
    case 5:
    case 2: return toA1R5G5B5(argb);
    case 3: return toR5G6B5(argb);
    default: return argb;  // 7 and 4 copy the word unchanged
  }
}

namespace {

// One texel row: count image words from row, then the last converted texel
// (0 when the row shows none) repeated up to wide texels. The 32-bit
// formats take the words as they are, a row at a time.
template <int Score>
void fillRow(const std::uint32_t* row, int count, int wide, std::byte* out) {
  if constexpr (Score == 7 || Score == 4) {
    std::memcpy(out, row, static_cast<std::size_t>(count) * 4);
    const std::uint32_t last = count > 0 ? row[count - 1] : 0;
    for (int x = count; x < wide; ++x) std::memcpy(out + 4 * x, &last, 4);
  } else {
    std::uint16_t last = 0;
    for (int x = 0; x < count; ++x) {
      last = static_cast<std::uint16_t>(convertPixel(row[x], Score));
      std::memcpy(out + 2 * x, &last, 2);
    }
    for (int x = count; x < wide; ++x) std::memcpy(out + 2 * x, &last, 2);
  }
}

using RowFill = void (*)(const std::uint32_t*, int, int, std::byte*);

RowFill rowFillFor(int score) {
  switch (score) {
    case 7: return fillRow<7>;
    case 6: return fillRow<6>;
    case 5: return fillRow<5>;
    case 4: return fillRow<4>;
    case 3: return fillRow<3>;
    case 2: return fillRow<2>;
    default: return fillRow<1>;
  }
}

}  // namespace

void fillTexels(const TexelSource& s, int score, std::span<std::byte> texels, std::size_t pitch) {
  if (score < 1 || score > 7 || s.width <= 0 || s.height <= 0 || s.sourceX < 0 || s.sourceY < 0) return;
  if (s.image.size() < static_cast<std::size_t>(s.width) * s.height) return;
  const int wide = std::max(s.texelsWide, 0);
  const std::size_t rowBytes = static_cast<std::size_t>(wide) * bytesPerTexel(score);
  const int count = std::clamp(s.width - s.sourceX, 0, wide);
  const RowFill fill = rowFillFor(score);
  for (int y = 0; y < s.texelsHigh; ++y) {
    if (y * pitch + rowBytes > texels.size()) return;  // never past the locked texels
    const int imageRow = std::min(s.sourceY + y, s.height - 1);
    const std::size_t first = static_cast<std::size_t>(imageRow) * s.width + std::min(s.sourceX, s.width);
    fill(s.image.data() + first, count, wide, texels.data() + y * pitch);
  }
}

}  // namespace wavenel
