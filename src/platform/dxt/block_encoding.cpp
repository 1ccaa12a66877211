// Encoding DXT blocks. Colours: the extremes of the pixels along their
// principal axis, and the endpoints whose mix best gives a block's mean
// colour, then refined by least squares and by single steps of the 5:6:5
// fields while the error falls. Alphas: their range, in each of DXT5's two
// palettes. Every candidate is judged by the decoder's own palette, so the
// error counted is the error the picture shows.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/dxt/block_codec.h"

namespace wavenel::dxt {
namespace {

using Fields = std::array<int, 3>;   // red 0..31, green 0..63, blue 0..31
using Colour = std::array<float, 3>; // 0..255
constexpr Fields kFieldMax = {31, 63, 31};
constexpr long kNoFit = std::numeric_limits<long>::max();

std::uint16_t pack(const Fields& f) { return std::uint16_t(f[0] << 11 | f[1] << 5 | f[2]); }
Fields unpack(std::uint16_t c) { return {c >> 11, (c >> 5) & 63, c & 31}; }

Fields quantize(const Colour& c) {
  Fields f{};
  for (int k = 0; k < 3; ++k) f[k] = std::clamp(int(std::lround(c[k] * kFieldMax[k] / 255.0f)), 0, kFieldMax[k]);
  return f;
}

// What a colour block is fitted to: the pixels it must show, and in DXT1
// those it must leave transparent.
struct ColourTarget {
  std::array<Fields, 16> rgb{};  // 0..255 each
  std::uint16_t opaque = 0;
  std::uint16_t transparent = 0;
  bool dxt1 = false;
};

struct ColourFit {
  std::uint16_t c0 = 0, c1 = 0;
  std::uint32_t indices = 0;  // 2 bits a pixel
  long error = kNoFit;        // sum of squared channel differences
};

// The fit of endpoints c0, c1; given up (no fit) once its error reaches
// that of the best so far.
ColourFit evaluate(const ColourTarget& t, std::uint16_t c0, std::uint16_t c1, long bound) {
  const ColourPalette palette = colourPalette(c0, c1, t.dxt1);
  const bool transparentEntry = palette[3][3] == 0;
  if (t.transparent && !transparentEntry) return ColourFit{};
  const std::uint32_t opaqueEntries = transparentEntry ? 3 : 4;
  ColourFit fit{c0, c1, 0, 0};
  for (int i = 0; i < 16; ++i) {
    if (t.transparent >> i & 1) {
      fit.indices |= 3u << (2 * i);
      continue;
    }
    if (!(t.opaque >> i & 1)) continue;
    long nearest = kNoFit;
    std::uint32_t nearestIndex = 0;
    for (std::uint32_t index = 0; index < opaqueEntries; ++index) {
      const int dr = palette[index][0] - t.rgb[i][0], dg = palette[index][1] - t.rgb[i][1],
                db = palette[index][2] - t.rgb[i][2];
      const long d = dr * dr + dg * dg + db * db;
      if (d < nearest) nearest = d, nearestIndex = index;
    }
    fit.indices |= nearestIndex << (2 * i);
    fit.error += nearest;
    if (fit.error >= bound) return ColourFit{};
  }
  return fit;
}

bool byError(const ColourFit& a, const ColourFit& b) { return a.error < b.error; }

// Tries two endpoints in either order: the greater word first gives the
// four colours, the smaller first (DXT1) three and transparent black.
void tryEndpoints(const ColourTarget& t, const Fields& a, const Fields& b, ColourFit& best) {
  const std::uint16_t hi = std::max(pack(a), pack(b)), lo = std::min(pack(a), pack(b));
  best = std::min(best, evaluate(t, hi, lo, best.error), byError);
  if (t.dxt1) best = std::min(best, evaluate(t, lo, hi, best.error), byError);
}

// For each 8-bit value and field width, the two endpoint fields whose
// 2:1 mix (four colours) or 1:1 mix (three) comes nearest to it.
struct MixTable {
  std::array<std::array<std::array<std::uint8_t, 2>, 256>, 2> fourColour{}, threeColour{};  // [green][value]
};

MixTable makeMixTable() {
  MixTable table;
  for (int green = 0; green < 2; ++green) {
    const int max = green ? 63 : 31, bits = green ? 6 : 5;
    const auto wide = [&](int f) { return (f << (8 - bits)) | (f >> (2 * bits - 8)); };
    for (int v = 0; v < 256; ++v) {
      int bestFour = 256, bestThree = 256;
      for (int e0 = 0; e0 <= max; ++e0)
        for (int e1 = 0; e1 <= max; ++e1) {
          const int four = std::abs((2 * wide(e0) + wide(e1)) / 3 - v);
          const int three = std::abs((wide(e0) + wide(e1)) / 2 - v);
          if (four < bestFour) bestFour = four, table.fourColour[green][v] = {std::uint8_t(e0), std::uint8_t(e1)};
          if (three < bestThree) bestThree = three, table.threeColour[green][v] = {std::uint8_t(e0), std::uint8_t(e1)};
        }
    }
  }
  return table;
}

// Endpoints whose mix gives one colour (the whole block's, when it has one).
void tryMixesOf(const ColourTarget& t, const Fields& colour, ColourFit& best) {
  static const MixTable table = makeMixTable();
  for (const auto* mixes : {&table.fourColour, &table.threeColour}) {
    Fields a{}, b{};
    for (int k = 0; k < 3; ++k) {
      const auto& pair = (*mixes)[k == 1][std::size_t(colour[k])];
      a[k] = pair[0], b[k] = pair[1];
    }
    tryEndpoints(t, a, b, best);
  }
}

// The mean and the principal axis (the covariance's largest eigenvector,
// by power iteration) of the opaque pixels.
void principalAxis(const ColourTarget& t, Colour& mean, Colour& axis) {
  mean = {};
  int n = 0;
  for (int i = 0; i < 16; ++i)
    if (t.opaque >> i & 1) {
      for (int k = 0; k < 3; ++k) mean[k] += float(t.rgb[i][k]);
      ++n;
    }
  for (float& m : mean) m /= float(n);
  std::array<Colour, 3> cov{};
  for (int i = 0; i < 16; ++i)
    if (t.opaque >> i & 1)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) cov[j][k] += (float(t.rgb[i][j]) - mean[j]) * (float(t.rgb[i][k]) - mean[k]);
  // Start from the row of the widest channel: never orthogonal to the axis.
  int widest = 0;
  for (int k = 1; k < 3; ++k)
    if (cov[k][k] > cov[widest][widest]) widest = k;
  axis = cov[widest];
  for (int step = 0; step < 8; ++step) {
    Colour next{};
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) next[j] += cov[j][k] * axis[k];
    const float length = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2]);
    if (length == 0.0f) return;
    for (int k = 0; k < 3; ++k) axis[k] = next[k] / length;
  }
}

void tryAxisExtremes(const ColourTarget& t, const Colour& mean, const Colour& axis, ColourFit& best) {
  float lo = std::numeric_limits<float>::max(), hi = -lo;
  for (int i = 0; i < 16; ++i)
    if (t.opaque >> i & 1) {
      float along = 0;
      for (int k = 0; k < 3; ++k) along += (float(t.rgb[i][k]) - mean[k]) * axis[k];
      lo = std::min(lo, along), hi = std::max(hi, along);
    }
  Colour a{}, b{};
  for (int k = 0; k < 3; ++k) a[k] = mean[k] + hi * axis[k], b[k] = mean[k] + lo * axis[k];
  tryEndpoints(t, quantize(a), quantize(b), best);
}

// The endpoints that best give each pixel its chosen mix: with the weight
// w of c0 in pixel x's palette entry, least squares of w c0 + (1 - w) c1 - x
// over the pixels.
bool solveEndpoints(const ColourTarget& t, const ColourFit& fit, Colour& c0, Colour& c1) {
  const bool threeColours = t.dxt1 && fit.c0 <= fit.c1;
  constexpr std::array<float, 4> kFour = {1.0f, 0.0f, 2.0f / 3.0f, 1.0f / 3.0f};
  constexpr std::array<float, 4> kThree = {1.0f, 0.0f, 0.5f, 0.0f};
  float aa = 0, ab = 0, bb = 0;
  Colour ax{}, bx{};
  for (int i = 0; i < 16; ++i) {
    if (!(t.opaque >> i & 1)) continue;
    const std::uint32_t index = fit.indices >> (2 * i) & 3;
    const float w = threeColours ? kThree[index] : kFour[index], v = 1.0f - w;
    aa += w * w, ab += w * v, bb += v * v;
    for (int k = 0; k < 3; ++k) ax[k] += w * float(t.rgb[i][k]), bx[k] += v * float(t.rgb[i][k]);
  }
  const float det = aa * bb - ab * ab;
  if (std::abs(det) < 1e-6f) return false;
  for (int k = 0; k < 3; ++k) {
    c0[k] = (bb * ax[k] - ab * bx[k]) / det;
    c1[k] = (aa * bx[k] - ab * ax[k]) / det;
  }
  return true;
}

void refine(const ColourTarget& t, ColourFit& best) {
  for (int round = 0; round < 8 && best.error > 0; ++round) {
    const long before = best.error;
    Colour c0{}, c1{};
    if (solveEndpoints(t, best, c0, c1)) tryEndpoints(t, quantize(c0), quantize(c1), best);
    if (best.error >= before) break;
  }
  for (int round = 0; round < 2 && best.error > 0; ++round) {
    const long before = best.error;
    const std::array<Fields, 2> start = {unpack(best.c0), unpack(best.c1)};
    for (int end = 0; end < 2; ++end)
      for (int k = 0; k < 3; ++k)
        for (int step : {-1, 1}) {
          std::array<Fields, 2> moved = start;
          moved[end][k] += step;
          if (moved[end][k] < 0 || moved[end][k] > kFieldMax[k]) continue;
          tryEndpoints(t, moved[0], moved[1], best);
        }
    if (best.error >= before) break;
  }
}

bool oneColour(const ColourTarget& t) {
  int first = -1;
  for (int i = 0; i < 16; ++i)
    if (t.opaque >> i & 1) {
      if (first < 0) first = i;
      if (t.rgb[std::size_t(i)] != t.rgb[std::size_t(first)]) return false;
    }
  return true;
}

void writeColours(const ColourFit& fit, std::uint8_t* block) {
  block[0] = std::uint8_t(fit.c0), block[1] = std::uint8_t(fit.c0 >> 8);
  block[2] = std::uint8_t(fit.c1), block[3] = std::uint8_t(fit.c1 >> 8);
  for (int i = 0; i < 4; ++i) block[4 + i] = std::uint8_t(fit.indices >> (8 * i));
}

void encodeColours(const ColourTarget& t, std::uint8_t* block) {
  ColourFit best;
  if (t.opaque == 0) {
    // Nothing to show: equal endpoints give DXT1 three colours, index 3 transparent.
    best.indices = t.transparent ? 0xFFFFFFFFu : 0u;
    writeColours(best, block);
    return;
  }
  Colour mean{}, axis{};
  principalAxis(t, mean, axis);
  Fields rounded{};
  for (int k = 0; k < 3; ++k) rounded[k] = std::clamp(int(std::lround(mean[k])), 0, 255);
  tryMixesOf(t, rounded, best);
  // A block of one colour has its nearest endpoints now: each channel's
  // best mix, whichever index all pixels take.
  if (!oneColour(t)) {
    tryAxisExtremes(t, mean, axis, best);
    refine(t, best);
  }
  writeColours(best, block);
}

// DXT3: each alpha to its nearest multiple of 17.
void encodeExplicitAlpha(const BlockPixels& pixels, std::uint16_t inside, std::uint8_t* block) {
  std::fill_n(block, 8, std::uint8_t(0));
  for (int i = 0; i < 16; ++i)
    if (inside >> i & 1) block[i / 2] |= std::uint8_t((pixels[4 * i + 3] + 8) / 17 << (4 * (i % 2)));
}

struct AlphaFit {
  std::uint8_t a0 = 0, a1 = 0;
  std::uint64_t indices = 0;  // 3 bits a pixel
  long error = kNoFit;
};

AlphaFit evaluateAlpha(const BlockPixels& pixels, std::uint16_t inside, std::uint8_t a0, std::uint8_t a1) {
  const AlphaPalette palette = alphaPalette(a0, a1);
  AlphaFit fit{a0, a1, 0, 0};
  for (int i = 0; i < 16; ++i) {
    if (!(inside >> i & 1)) continue;
    long nearest = kNoFit;
    for (std::uint64_t index = 0; index < 8; ++index) {
      const long d = std::abs(int(palette[index]) - pixels[4 * i + 3]);
      if (d < nearest) nearest = d, fit.indices = (fit.indices & ~(std::uint64_t(7) << (3 * i))) | index << (3 * i);
    }
    fit.error += nearest * nearest;
  }
  return fit;
}

// DXT5: the whole range over eight alphas, or the range without 0 and 255
// over six, those two being in the palette of six.
void encodeInterpolatedAlpha(const BlockPixels& pixels, std::uint16_t inside, std::uint8_t* block) {
  std::uint8_t lo = 255, hi = 0, innerLo = 255, innerHi = 0;
  for (int i = 0; i < 16; ++i) {
    if (!(inside >> i & 1)) continue;
    const std::uint8_t a = pixels[4 * i + 3];
    lo = std::min(lo, a), hi = std::max(hi, a);
    if (a != 0 && a != 255) innerLo = std::min(innerLo, a), innerHi = std::max(innerHi, a);
  }
  if (innerLo > innerHi) innerLo = innerHi = 0;
  AlphaFit best = evaluateAlpha(pixels, inside, hi, lo);
  const AlphaFit six = evaluateAlpha(pixels, inside, innerLo, innerHi);
  if (six.error < best.error) best = six;
  block[0] = best.a0, block[1] = best.a1;
  for (int i = 0; i < 6; ++i) block[2 + i] = std::uint8_t(best.indices >> (8 * i));
}

}  // namespace

void encodeBlock(FormatKind kind, const BlockPixels& pixels, std::uint16_t inside, std::uint8_t* block) {
  ColourTarget target;
  target.dxt1 = kind == FormatKind::Dxt1;
  for (int i = 0; i < 16; ++i) {
    if (!(inside >> i & 1)) continue;
    for (int k = 0; k < 3; ++k) target.rgb[i][k] = pixels[4 * i + k];
    // DXT1 has one bit of alpha: below half is transparent.
    if (target.dxt1 && pixels[4 * i + 3] < 128)
      target.transparent |= std::uint16_t(1u << i);
    else
      target.opaque |= std::uint16_t(1u << i);
  }
  if (target.dxt1) {
    encodeColours(target, block);
    return;
  }
  encodeColours(target, block + 8);
  if (kind == FormatKind::Dxt3)
    encodeExplicitAlpha(pixels, inside, block);
  else
    encodeInterpolatedAlpha(pixels, inside, block);
}

void encodeLevel(FormatKind kind, const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height,
                 std::uint8_t* blocks) {
  const std::size_t bytes = blockBytes(kind);
  for (std::uint32_t by = 0; by < height; by += 4)
    for (std::uint32_t bx = 0; bx < width; bx += 4, blocks += bytes) {
      BlockPixels pixels{};
      std::uint16_t inside = 0;
      for (std::uint32_t y = by; y < std::min(by + 4, height); ++y)
        for (std::uint32_t x = bx; x < std::min(bx + 4, width); ++x) {
          const std::uint32_t i = 4 * (y - by) + (x - bx);
          std::copy_n(rgba + 4 * (std::size_t(y) * width + x), 4, &pixels[4 * i]);
          inside |= std::uint16_t(1u << i);
        }
      encodeBlock(kind, pixels, inside, blocks);
    }
}

}  // namespace wavenel::dxt
