// Cumulus sprites and the sky backdrop.
//
// A cumulus is modelled as a height field over the sprite: the union of
// spherical puffs, h(p) = smooth max over puffs of sqrt(r² − |p − c|²),
// cut off below a flat base and roughened by fractal noise. Its opacity
// follows the height, and its shading the height field's normal under a
// sun from the upper left, with a blue-grey ambient in the shadows.

#include <algorithm>
#include <cmath>
#include <future>
#include <vector>

#include "assetgen/assets.h"

namespace assetgen {
namespace {

struct Puff {
  float x, y, r;  // sprite units, -1 … 1, y up
};

struct CloudShape {
  std::vector<Puff> puffs;
  float base;  // y of the flat underside
  float size;  // radius of the typical puff
};

struct Style {
  int columns;
  float halfWidth, height, size, base;
  float skew;  // moves the highest point off the middle
};

// How high the cloud rises over x (0 … 1 at the top).
float dome(const Style& s, int index, float t) {
  float d = std::sqrt(std::max(0.0f, 1 - t * t));
  if (index == 3)  // two heads, the left one higher
    return std::max(0.35f * d, std::max(std::exp(-14 * (t + 0.38f) * (t + 0.38f)),
                                        0.75f * std::exp(-12 * (t - 0.42f) * (t - 0.42f))));
  float shifted = t - s.skew;
  return std::sqrt(std::max(0.0f, 1 - shifted * shifted / (1 + std::fabs(s.skew)))) * d;
}

// Centres the cloud and scales it so that its wider half-extent is 0.8:
// every cloud fills its sprite and stays clear of the border.
void fitToSprite(CloudShape& shape) {
  float x0 = 1e9f, x1 = -1e9f, y0 = shape.base, y1 = -1e9f;
  for (const Puff& p : shape.puffs)
    x0 = std::min(x0, p.x - p.r), x1 = std::max(x1, p.x + p.r), y1 = std::max(y1, p.y + p.r);
  float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  float k = 0.8f / std::max(x1 - cx, y1 - cy);
  for (Puff& p : shape.puffs) p = {(p.x - cx) * k, (p.y - cy) * k, p.r * k};
  shape.base = (shape.base - cy) * k;
  shape.size *= k;
}

// A row of puffs along the flat base, columns of puffs stacked over it up
// to the dome, and small billows on the upper rims of the highest ones.
CloudShape cloudShape(int index) {
  static constexpr Style kStyles[6] = {
      {7, 0.5f, 0.62f, 0.25f, -0.34f, -0.1f},   // towering
      {9, 0.72f, 0.2f, 0.2f, -0.12f, 0.15f},    // broad fair-weather
      {5, 0.34f, 0.3f, 0.22f, -0.16f, 0.0f},    // small heap
      {8, 0.64f, 0.5f, 0.22f, -0.26f, 0.0f},    // two heads
      {10, 0.74f, 0.12f, 0.16f, -0.04f, -0.2f}, // low and long
      {7, 0.46f, 0.42f, 0.24f, -0.22f, 0.2f},   // medium, leaning
  };
  const Style& s = kStyles[index % 6];
  Random rng(0xC10D0000u + static_cast<std::uint64_t>(index) * 7919u);
  CloudShape shape{{}, s.base, s.size};
  std::vector<Puff> tops;
  for (int i = 0; i < s.columns; ++i) {
    float t = -1 + 2.0f * (i + 0.5f) / s.columns + rng.uniform(-0.08f, 0.08f);
    float d = dome(s, index, t);
    float x = t * s.halfWidth;
    float r = s.size * (0.55f + 0.45f * d) * rng.uniform(0.9f, 1.1f);
    float y = s.base + r * 0.5f;
    float topY = s.base + r * 0.5f + s.height * d;
    for (;;) {
      shape.puffs.push_back({x + rng.uniform(-0.03f, 0.03f), y, r});
      if (y >= topY) break;
      y = std::min(topY, y + r * 0.7f);
      r *= rng.uniform(0.88f, 0.98f);
    }
    tops.push_back(shape.puffs.back());
  }
  // Two generations of billows, each smaller, on the upper rims.
  for (int generation = 0; generation < 2; ++generation) {
    std::vector<Puff> next;
    for (const Puff& top : tops) {
      int billows = 2 + static_cast<int>(rng.next() % 2);
      for (int k = 0; k < billows; ++k) {
        float angle = rng.uniform(0.3f, 2.85f);
        float r = top.r * rng.uniform(0.36f, 0.52f);
        Puff b{top.x + std::cos(angle) * (top.r - r * 0.5f), top.y + std::sin(angle) * (top.r - r * 0.5f), r};
        shape.puffs.push_back(b);
        next.push_back(b);
      }
    }
    tops = std::move(next);
  }
  fitToSprite(shape);
  return shape;
}

// Smooth maximum of the puff heights (log-sum-exp), so puffs merge with a
// soft crease between them.
float puffHeight(const CloudShape& shape, float x, float y) {
  constexpr float k = 44.0f;
  float sum = 0;
  for (const Puff& p : shape.puffs) {
    float d2 = (x - p.x) * (x - p.x) + (y - p.y) * (y - p.y);
    float h = std::sqrt(std::max(0.0f, p.r * p.r - d2)) - std::max(0.0f, std::sqrt(d2) - p.r) * 1.5f;
    sum += std::exp(k * h);
  }
  return std::log(sum) / k;
}

// The height field on a grid of n x n samples over the sprite.
std::vector<float> heightGrid(const CloudShape& shape, int n, const Noise& warp, const Noise& detail) {
  std::vector<float> h(static_cast<std::size_t>(n) * n);
  for (int py = 0; py < n; ++py)
    for (int px = 0; px < n; ++px) {
      float x = (px + 0.5f) / n * 2 - 1, y = 1 - (py + 0.5f) / n * 2;
      float wx = x + 0.03f * warp.fbm(x * 3, y * 3, 2), wy = y + 0.03f * warp.fbm(x * 3 + 31, y * 3 - 7, 2);
      float v = puffHeight(shape, wx, wy) + 0.004f * detail.fbm(x * 8, y * 8, 2);
      // The flat underside: heights fall away below the base line.
      v -= std::max(0.0f, shape.base - wy) * 4.0f;
      h[static_cast<std::size_t>(py) * n + px] = v;
    }
  return h;
}

Rgba shadeCloud(float h, float dhdx, float dhdy, float y, const CloudShape& shape, float edgeNoise) {
  const float base = shape.base;
  float nx = -dhdx, ny = -dhdy, nz = 1;
  float len = std::sqrt(nx * nx + ny * ny + nz * nz);
  nx /= len, ny /= len, nz /= len;
  const float lx = -0.5f, ly = 0.66f, lz = 0.56f;  // the sun: upper left, in front
  float diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
  // Lower parts lie in the cloud's own shadow; the base is darkest.
  float lift = smoothstep(base - 0.04f, base + 0.5f, y);
  float light = (0.08f + 0.92f * std::pow(diffuse, 1.5f)) * mix(0.42f, 1.0f, lift);
  // Thin edges let the sun through: a faint silver lining on the lit side.
  float thin = 1 - smoothstep(0.0f, 0.06f, h);
  light = clamp01(light + 0.3f * thin * lift * clamp01(0.3f - nx));
  Rgba shadow{0.52f, 0.57f, 0.68f, 1}, lit{1.0f, 0.99f, 0.96f, 1};
  Rgba c = mix(shadow, lit, clamp01(light));
  // Crisp lit tops, a softer, ragged underside.
  // Opaque a little way in, measured against the size of the puffs.
  c.a = smoothstep(0.0f, mix(0.9f, 0.4f, lift) * shape.size, h + 0.03f * edgeNoise * (1.4f - lift));
  return c;
}

}  // namespace

Canvas makeCloud(int index) {
  constexpr int kSize = 256, kGrid = kSize * 2;  // drawn at twice the size and shrunk
  CloudShape shape = cloudShape(index);
  Noise warp(101u + index), detail(211u + index), edge(307u + index);
  std::vector<float> h = heightGrid(shape, kGrid, warp, detail);
  auto at = [&](int x, int y) {
    x = std::clamp(x, 0, kGrid - 1), y = std::clamp(y, 0, kGrid - 1);
    return h[static_cast<std::size_t>(y) * kGrid + x];
  };
  const float step = 2.0f / kGrid;  // sprite units per sample
  Canvas big(kGrid, kGrid);
  for (int py = 0; py < kGrid; ++py) {
    for (int px = 0; px < kGrid; ++px) {
      float x = (px + 0.5f) / kGrid * 2 - 1, y = 1 - (py + 0.5f) / kGrid * 2;
      float dhdx = (at(px + 2, py) - at(px - 2, py)) / (4 * step);
      float dhdy = (at(px, py - 2) - at(px, py + 2)) / (4 * step);
      Rgba c = shadeCloud(at(px, py), dhdx, dhdy, y, shape, edge.fbm(x * 7, y * 10, 4));
      // Nothing reaches the sprite's border.
      c.a *= 1 - smoothstep(0.86f, 0.98f, std::max(std::fabs(x), std::fabs(y)));
      big.at(px, py) = c;
    }
  }
  return halve(big);
}

namespace {

struct SkyNoise {
  Noise high{7}, mid{8}, low{9};
};

// One pixel of the sky at x (0 … 1, left to right) and t (0 top … 1 bottom).
Rgba skyPixel(const SkyNoise& noise, float x, float t, float aspect) {
  const Rgba zenith = hex(0x123E86), upper = hex(0x2F68B8), horizon = hex(0xA8CBEA);
  Rgba c = mix(zenith, upper, smoothstep(0.0f, 0.55f, t));
  c = mix(c, horizon, smoothstep(0.45f, 1.0f, t));
  // Glow toward the sun in the upper left.
  float gx = x - 0.15f, gy = t - 0.05f;
  c = mix(c, hex(0x9FC3EE), 0.25f * std::exp(-(gx * gx * aspect * aspect + gy * gy) * 3.0f));
  // High cirrus streaks, stretched along the wind.
  float cirrus = noise.high.fbm(x * 2.5f, t * 14, 6);
  blendOver(c, hex(0xE4EEFA), smoothstep(0.05f, 0.55f, cirrus) * 0.30f * (1 - smoothstep(0.2f, 0.6f, t)));
  // Soft layers of rounded cloud banks, smaller toward the horizon.
  struct Layer { float centre, spread, fx, fy, strength; };
  static constexpr Layer kLayers[] = {{0.62f, 0.13f, 5.5f, 9.0f, 0.6f}, {0.84f, 0.07f, 11.0f, 20.0f, 0.45f}};
  for (const Layer& layer : kLayers) {
    float band = std::exp(-std::pow((t - layer.centre) / layer.spread, 2.0f));
    float fx = x * layer.fx * aspect / 1.33f, fy = t * layer.fy;
    float m = noise.mid.fbm(fx, fy, 6) + 0.3f * band - 0.08f;
    // Brighter where the layer thins upward, greyer underneath.
    float above = noise.mid.fbm(fx, fy - 0.25f, 6) + 0.3f * band - 0.08f;
    Rgba bank = mix(hex(0xB4C6DE), hex(0xF7F9FC), smoothstep(-0.1f, 0.25f, m - above + 0.12f));
    blendOver(c, bank, smoothstep(0.1f, 0.45f, m) * layer.strength * band);
  }
  // Haze toward the horizon.
  blendOver(c, hex(0xDCE8F4), smoothstep(0.78f, 1.0f, t) * (0.35f + 0.15f * noise.low.fbm(x * 6, t * 3, 3)));
  c.a = 1;
  return c;
}

}  // namespace

Canvas makeSky(int width, int height) {
  Canvas sky(width, height);
  const SkyNoise noise;
  const float aspect = static_cast<float>(width) / height;
  // Rows in bands on several threads: each pixel depends only on its place.
  auto rows = [&](int firstRow, int endRow) {
    for (int py = firstRow; py < endRow; ++py)
      for (int px = 0; px < width; ++px)
        sky.at(px, py) = skyPixel(noise, (px + 0.5f) / width, (py + 0.5f) / height, aspect);
  };
  constexpr int kBands = 8;
  std::vector<std::future<void>> bands;
  for (int b = 0; b < kBands; ++b)
    bands.push_back(std::async(std::launch::async, rows, height * b / kBands, height * (b + 1) / kBands));
  for (auto& band : bands) band.get();
  return sky;
}

}  // namespace assetgen
