#include "assetgen/canvas.h"

#include <algorithm>
#include <array>

namespace assetgen {

Rgba hex(std::uint32_t rgb, float alpha) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

Canvas::Canvas(int w, int h, Rgba fill)
    : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

Rgba Canvas::sample(float x, float y) const {
  x = std::clamp(x - 0.5f, 0.0f, static_cast<float>(width - 1));
  y = std::clamp(y - 0.5f, 0.0f, static_cast<float>(height - 1));
  int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
  float fx = x - x0, fy = y - y0;
  return mix(mix(at(x0, y0), at(x1, y0), fx), mix(at(x0, y1), at(x1, y1), fx), fy);
}

void blendOver(Rgba& dst, const Rgba& src, float coverage) {
  float a = clamp01(src.a * coverage);
  if (a <= 0) return;
  float outA = a + dst.a * (1 - a);
  auto channel = [&](float s, float d) { return (s * a + d * dst.a * (1 - a)) / outA; };
  dst = {channel(src.r, dst.r), channel(src.g, dst.g), channel(src.b, dst.b), outA};
}

void fillShape(Canvas& canvas, const std::function<float(float, float)>& distance,
               const std::function<Rgba(float, float)>& colour) {
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      float coverage = clamp01(0.5f - distance(px, py));
      if (coverage > 0) blendOver(canvas.at(x, y), colour(px, py), coverage);
    }
  }
}

Canvas shrink(const Canvas& source, int factor) {
  Canvas out(std::max(1, source.width / factor), std::max(1, source.height / factor));
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      double r = 0, g = 0, b = 0, a = 0;
      int count = 0;
      for (int sy = y * factor; sy < std::min(source.height, (y + 1) * factor); ++sy) {
        for (int sx = x * factor; sx < std::min(source.width, (x + 1) * factor); ++sx) {
          const Rgba& p = source.at(sx, sy);
          r += p.r * p.a, g += p.g * p.a, b += p.b * p.a, a += p.a;
          ++count;
        }
      }
      Rgba& o = out.at(x, y);
      o.a = static_cast<float>(a / count);
      if (a > 1e-6) {
        o.r = static_cast<float>(r / a), o.g = static_cast<float>(g / a), o.b = static_cast<float>(b / a);
      } else {  // fully transparent: keep the plain average so filtering finds a sensible colour
        for (int sy = y * factor; sy < std::min(source.height, (y + 1) * factor); ++sy)
          for (int sx = x * factor; sx < std::min(source.width, (x + 1) * factor); ++sx)
            o.r += source.at(sx, sy).r / count, o.g += source.at(sx, sy).g / count,
                o.b += source.at(sx, sy).b / count;
      }
    }
  }
  return out;
}

Canvas halve(const Canvas& source) { return shrink(source, 2); }

float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  float vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
  float len2 = vx * vx + vy * vy;
  float t = len2 > 0 ? std::clamp((wx * vx + wy * vy) / len2, 0.0f, 1.0f) : 0.0f;
  float dx = wx - t * vx, dy = wy - t * vy;
  return std::sqrt(dx * dx + dy * dy);
}

float boxDistance(float px, float py, float cx, float cy, float halfW, float halfH) {
  float dx = std::fabs(px - cx) - halfW, dy = std::fabs(py - cy) - halfH;
  float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.0f);
}

Noise::Noise(std::uint32_t seed) : seed_(seed * 0x9E3779B9u + 0x7F4A7C15u) {}

float Noise::gradient(int ix, int iy, float dx, float dy) const {
  std::uint32_t h = seed_ ^ (static_cast<std::uint32_t>(ix) * 0x8DA6B343u) ^
                    (static_cast<std::uint32_t>(iy) * 0xD8163841u);
  h ^= h >> 13;
  h *= 0x85EBCA6Bu;
  h ^= h >> 16;
  // 256 unit gradients around the circle, computed once.
  static const auto kGradients = [] {
    std::array<std::array<float, 2>, 256> g{};
    for (int i = 0; i < 256; ++i) g[i] = {std::cos(i * 6.2831853f / 256), std::sin(i * 6.2831853f / 256)};
    return g;
  }();
  const auto& g = kGradients[h & 0xFF];
  return g[0] * dx + g[1] * dy;
}

float Noise::at(float x, float y) const {
  int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  float fx = x - ix, fy = y - iy;
  // Quintic fade: continuous second derivative, so shading from it stays smooth.
  auto fade = [](float t) { return t * t * t * (t * (t * 6 - 15) + 10); };
  float u = fade(fx), v = fade(fy);
  float n00 = gradient(ix, iy, fx, fy), n10 = gradient(ix + 1, iy, fx - 1, fy);
  float n01 = gradient(ix, iy + 1, fx, fy - 1), n11 = gradient(ix + 1, iy + 1, fx - 1, fy - 1);
  return 1.414f * mix(mix(n00, n10, u), mix(n01, n11, u), v);
}

float Noise::fbm(float x, float y, int octaves, float lacunarity, float gain) const {
  float sum = 0, amplitude = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    // Each octave is shifted so the lattices of the octaves do not line up.
    sum += amplitude * at(x + 17.3f * i, y - 9.1f * i);
    norm += amplitude;
    x *= lacunarity, y *= lacunarity, amplitude *= gain;
  }
  return sum / norm;
}

std::uint64_t Random::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

float Random::uniform(float lo, float hi) {
  return lo + (hi - lo) * static_cast<float>((next() >> 40) * (1.0 / 16777216.0));
}

Rgba hsv(float hue, float saturation, float value) {
  hue = hue - std::floor(hue);
  float h6 = hue * 6;
  int sector = static_cast<int>(h6) % 6;
  float f = h6 - std::floor(h6);
  float p = value * (1 - saturation), q = value * (1 - saturation * f), t = value * (1 - saturation * (1 - f));
  switch (sector) {
    case 0: return {value, t, p, 1};
    case 1: return {q, value, p, 1};
    case 2: return {p, value, t, 1};
    case 3: return {p, q, value, 1};
    case 4: return {t, p, value, 1};
    default: return {value, p, q, 1};
  }
}

}  // namespace assetgen
