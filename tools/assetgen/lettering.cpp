/*
 * Measures text built from line and arc strokes, both its width and the distance to its outline.
 * The two functions step through the string with the same advance and tracking, so the width
 * agrees with where the strokes fall, and both pass over characters the glyph table lacks.
 */
#include "assetgen/lettering.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assetgen {
namespace {

constexpr float kPi = 3.14159265f;

struct Stroke {
  bool arc;
  float ax, ay, bx, by;    // segment ends, or arc centre (ax, ay) and radius bx
  float from = 0, to = 0;  // arc angles, radians, counter-clockwise
};

struct Glyph {
  char letter;
  float advance;
  std::vector<Stroke> strokes;
};

Stroke line(float ax, float ay, float bx, float by) { return {false, ax, ay, bx, by}; }
Stroke arc(float cx, float cy, float r, float from, float to) { return {true, cx, cy, r, 0, from, to}; }

const std::vector<Glyph>& glyphs() {
  static const std::vector<Glyph> table = {
      {'W', 0.86f, {line(0.0f, 0.72f, 0.2f, 0.0f), line(0.2f, 0.0f, 0.4f, 0.56f), line(0.4f, 0.56f, 0.6f, 0.0f),
                    line(0.6f, 0.0f, 0.8f, 0.72f)}},
      {'a', 0.6f, {arc(0.25f, 0.25f, 0.25f, 0, 2 * kPi), line(0.5f, 0.0f, 0.5f, 0.5f)}},
      {'v', 0.52f, {line(0.0f, 0.5f, 0.22f, 0.0f), line(0.22f, 0.0f, 0.44f, 0.5f)}},
      {'e', 0.58f, {arc(0.25f, 0.25f, 0.25f, 0.0f, 1.78f * kPi), line(0.0f, 0.25f, 0.5f, 0.25f)}},
      {'n', 0.58f, {line(0.0f, 0.0f, 0.0f, 0.5f), arc(0.22f, 0.28f, 0.22f, 0, kPi), line(0.44f, 0.0f, 0.44f, 0.28f)}},
      {'l', 0.2f, {line(0.0f, 0.0f, 0.0f, 0.76f)}},
  };
  return table;
}

float strokeDistance(const Stroke& s, float x, float y) {
  if (!s.arc) return segmentDistance(x, y, s.ax, s.ay, s.bx, s.by);
  float dx = x - s.ax, dy = y - s.ay;
  float angle = std::atan2(dy, dx);
  // atan2 gives -pi to pi, but the arcs run from 0 up to 2 pi, so -pi/2 becomes 3 pi/2.
  if (angle < 0) angle += 2 * kPi;
  // Within the sweep the nearest point lies along the radius; outside it, one of the two ends is
  // nearest.
  if (angle >= s.from && angle <= s.to) return std::fabs(std::sqrt(dx * dx + dy * dy) - s.bx);
  auto endDistance = [&](float a) {
    return std::hypot(x - (s.ax + s.bx * std::cos(a)), y - (s.ay + s.bx * std::sin(a)));
  };
  return std::min(endDistance(s.from), endDistance(s.to));
}

const Glyph* find(char c) {
  for (const Glyph& g : glyphs())
    if (g.letter == c) return &g;
  return nullptr;
}

// Spacing between letters, ems; a stroke's own weight adds to it.
constexpr float kTracking = 0.1f;

}  // namespace

float textWidth(std::string_view text) {
  float w = 0;
  for (char c : text)
    if (const Glyph* g = find(c)) w += g->advance + kTracking;
  // Takes off the gap after the last letter: "en" gives 1.36 - 0.1 = 1.26. With no known letters
  // the result is 0, not -0.1.
  return std::max(0.0f, w - kTracking);
}

float textDistance(std::string_view text, float x, float y, float weight) {
  float best = 1e9f, pen = 0;
  for (char c : text) {
    const Glyph* g = find(c);
    if (!g) continue;
    for (const Stroke& s : g->strokes) best = std::min(best, strokeDistance(s, x - pen, y));
    pen += g->advance + kTracking;
  }
  // Half the weight moves the zero line from the stroke's centre to its edge.
  return best - weight / 2;
}

}  // namespace assetgen
