#pragma once
// Floating-point RGBA pictures and the few drawing helpers the asset
// generator needs: seeded noise, smooth steps, shapes by signed distance.
// Everything is deterministic: no clock, no global random state.

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace assetgen {

// Straight (not premultiplied) colour, each channel 0 … 1.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float mix(float a, float b, float t) { return a + (b - a) * t; }
inline Rgba mix(const Rgba& a, const Rgba& b, float t) {
  return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t), mix(a.a, b.a, t)};
}
inline float smoothstep(float e0, float e1, float x) {
  float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
// 0xRRGGBB as an opaque colour.
Rgba hex(std::uint32_t rgb, float alpha = 1);

struct Canvas {
  int width = 0, height = 0;
  std::vector<Rgba> pixels;  // rows top-down

  Canvas() = default;
  Canvas(int w, int h, Rgba fill = {});
  Rgba& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  const Rgba& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  // Bilinear sample at pixel-centre coordinates, clamped to the edges.
  Rgba sample(float x, float y) const;
};

// Paints src over dst with src's alpha scaled by coverage (0 … 1).
void blendOver(Rgba& dst, const Rgba& src, float coverage);

// Fills a shape given by its signed distance in pixels (negative inside)
// with an edge one pixel wide; colour may depend on the position.
void fillShape(Canvas& canvas, const std::function<float(float x, float y)>& distance,
               const std::function<Rgba(float x, float y)>& colour);

// Half the size in each direction, averaging with alpha as weight so that
// transparent texels lend no colour to their neighbours.
Canvas halve(const Canvas& source);
// Box-filtered copy at a smaller integer-divided size.
Canvas shrink(const Canvas& source, int factor);

// Signed distances, in the caller's units.
float segmentDistance(float px, float py, float ax, float ay, float bx, float by);
float boxDistance(float px, float py, float cx, float cy, float halfW, float halfH);

// Gradient noise in [-1, 1] with a seed, and fractal sums of it.
class Noise {
 public:
  explicit Noise(std::uint32_t seed);
  float at(float x, float y) const;
  // Sum of octaves, each twice the frequency and half the amplitude; about [-1, 1].
  float fbm(float x, float y, int octaves, float lacunarity = 2.0f, float gain = 0.5f) const;

 private:
  float gradient(int ix, int iy, float dx, float dy) const;
  std::uint32_t seed_;
};

// A small deterministic generator (SplitMix64) for placements and sizes.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  float uniform(float lo, float hi);  // [lo, hi)

 private:
  std::uint64_t state_;
};

// HSV (hue in turns 0 … 1) to RGB.
Rgba hsv(float hue, float saturation, float value);

}  // namespace assetgen
