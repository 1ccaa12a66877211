// The flat pictures: spectrum, banner flag, scene preview, icons and the
// dialog background. Small pictures are drawn at several times their size
// and shrunk, which gives them smooth edges.

#include <algorithm>
#include <cmath>

#include "assetgen/assets.h"
#include "assetgen/lettering.h"

namespace assetgen {
namespace {

constexpr float kPi = 3.14159265f;

const Rgba kNavy = hex(0x14264A), kSkyBlue = hex(0x5FA8D8), kGold = hex(0xE8B34A), kIvory = hex(0xF7F3E8);

// A wind ribbon across the banner: the band between two sine curves.
float ribbon(float s, float t, float centre, float width, float phase) {
  float mid = centre - 0.16f * s + 0.06f * std::sin(2 * kPi * (0.9f * s + phase));
  return std::fabs(t - mid) - width / 2;  // banner heights, negative inside
}

// The banner in banner coordinates: s along the fly 0 … 1, t down 0 … 1.
Rgba bannerColour(float s, float t, float aspect, float pixel, bool withName) {
  Rgba c = mix(kNavy, hex(0x1D3766), s * 0.6f + t * 0.2f);
  auto paint = [&](float distance, const Rgba& colour) {
    blendOver(c, colour, clamp01(0.5f - distance / pixel));
  };
  paint(ribbon(s, t, 0.80f, 0.075f, 0.0f), kSkyBlue);
  paint(ribbon(s, t, 0.885f, 0.022f, 0.03f), kIvory);
  paint(ribbon(s, t, 0.95f, 0.06f, 0.06f), kGold);
  // The emblem: a gold sun, a ring around a disc, near the hoist.
  float ex = (s - 0.1f) * aspect, ey = t - 0.19f, er = std::sqrt(ex * ex + ey * ey);
  paint(std::fabs(er - 0.078f) - 0.012f, kGold);
  paint(er - 0.045f, kGold);
  if (!withName) return c;
  // The name, white, in the upper middle.
  float em = 0.22f, tw = textWidth("Wavenel") * em;
  float lx = (s * aspect - (0.58f * aspect - tw / 2)) / em, ly = (0.5f - t) / em;
  paint(textDistance("Wavenel", lx, ly, 0.11f) * em, kIvory);
  return c;
}

// A flag waving along its fly: vertical offset grows from the hoist.
struct Wave {
  float amplitude;  // pixels at the fly
  float turns;      // waves along the flag
  float phase;
  float offset(float s) const { return amplitude * s * std::sin(2 * kPi * (turns * s - phase)); }
  float slope(float s) const {
    return amplitude * (std::sin(2 * kPi * (turns * s - phase)) +
                        s * 2 * kPi * turns * std::cos(2 * kPi * (turns * s - phase)));
  }
};

// Draws the banner as a waving flag with its hoist at (x0, y0).
void drawWavingFlag(Canvas& canvas, const Canvas& banner, float x0, float y0, float w, float h, const Wave& wave) {
  for (int py = 0; py < canvas.height; ++py) {
    for (int px = 0; px < canvas.width; ++px) {
      float s = (px + 0.5f - x0) / w;
      if (s < 0 || s > 1) continue;
      float t = (py + 0.5f - y0 - wave.offset(s)) / h;
      float edge = std::min({s * w, (1 - s) * w, t * h, (1 - t) * h}) + 0.5f;
      if (edge <= 0) continue;
      Rgba c = banner.sample(s * banner.width, t * banner.height);
      // Folds facing up catch the light, folds facing down fall into shade.
      float light = 1.0f - 0.5f * std::clamp(wave.slope(s) / h, -0.6f, 0.6f);
      c.r = clamp01(c.r * light), c.g = clamp01(c.g * light), c.b = clamp01(c.b * light);
      blendOver(canvas.at(px, py), c, clamp01(edge));
    }
  }
}

// A polished pole with a gilded ball, centred on x, from the ball to bottom.
void drawPole(Canvas& canvas, float x, float ballY, float bottom, float width, float ball) {
  float middle = (ballY + bottom) / 2, halfLength = (bottom - ballY) / 2;
  fillShape(canvas, [&](float px, float py) { return boxDistance(px, py, x, middle, width / 2, halfLength); },
            [&](float px, float) {
              float s = std::clamp((px - x) / (width / 2), -1.0f, 1.0f);
              float lit = std::exp(-std::pow((s + 0.35f) / 0.35f, 2.0f));
              return mix(mix(hex(0x59606B), hex(0xC2C7CE), 1 - std::fabs(s) * 0.8f), hex(0xFFFFFF), lit * 0.8f);
            });
  fillShape(canvas, [&](float px, float py) { return std::hypot(px - x, py - ballY) - ball; },
            [&](float px, float py) {
              float dx = (px - x) / ball, dy = (py - ballY) / ball;
              float hl = std::exp(-((dx + 0.35f) * (dx + 0.35f) + (dy + 0.4f) * (dy + 0.4f)) * 6);
              float shade = clamp01(1 - 0.6f * std::hypot(dx - 0.3f, dy - 0.35f));
              return mix(mix(hex(0x6B4510), hex(0xD9A23A), shade), hex(0xFFF2C0), hl);
            });
}

void sprinkleClouds(Canvas& canvas, float scale) {
  struct Place { int cloud; float x, y, size; };
  static constexpr Place kPlaces[] = {{1, 0.62f, 0.16f, 0.55f}, {2, 0.95f, 0.34f, 0.38f}, {4, 0.25f, 0.07f, 0.42f}};
  for (const Place& p : kPlaces) {
    Canvas cloud = makeCloud(p.cloud);
    float size = p.size * canvas.width * scale;
    float left = p.x * canvas.width - size / 2, topY = p.y * canvas.height - size / 2;
    for (int py = 0; py < canvas.height; ++py)
      for (int px = 0; px < canvas.width; ++px) {
        float u = (px + 0.5f - left) / size, v = (py + 0.5f - topY) / size;
        if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
        Rgba c = cloud.sample(u * cloud.width, v * cloud.height);
        blendOver(canvas.at(px, py), c, 1);
      }
  }
}

}  // namespace

Canvas makeSpectrum(int size) {
  Canvas c(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = (x + 0.5f) / size * 2 - 1, dy = 1 - (y + 0.5f) / size * 2;
      float r = std::sqrt(dx * dx + dy * dy), hue = std::atan2(dy, dx) / (2 * kPi);
      c.at(x, y) = hsv(hue, 0.9f * smoothstep(0.08f, 1.05f, r), 1.0f - 0.15f * smoothstep(0.9f, 1.41f, r));
    }
  return c;
}

Canvas makeBanner(int width, int height, bool withName) {
  constexpr int kSuper = 2;
  Canvas big(width * kSuper, height * kSuper);
  float aspect = static_cast<float>(width) / height, pixel = 1.0f / big.height;
  for (int y = 0; y < big.height; ++y)
    for (int x = 0; x < big.width; ++x)
      big.at(x, y) = bannerColour((x + 0.5f) / big.width, (y + 0.5f) / big.height, aspect, pixel, withName);
  return shrink(big, kSuper);
}

Canvas makeScenePicture(int width, int height) {
  constexpr int kSuper = 4;
  Canvas big = makeSky(width * kSuper, height * kSuper);
  sprinkleClouds(big, 1.0f);
  float w = big.width, h = big.height;
  Canvas banner = makeBanner(256, 160, true);
  drawPole(big, 0.2f * w, 0.17f * h, h + 4, 0.026f * w, 0.03f * w);
  drawWavingFlag(big, banner, 0.2f * w + 0.012f * w, 0.2f * h, 0.64f * w, 0.4f * w, {0.045f * w, 1.4f, 0.15f});
  return shrink(big, kSuper);
}

Canvas makeProgramIcon(int size) {
  constexpr int kSuper = 4;
  float s = static_cast<float>(size * kSuper);
  Canvas big(size * kSuper, size * kSuper, Rgba{0.3f, 0.35f, 0.45f, 0});
  // Too small for the name: only the emblem and the ribbons.
  Canvas banner = makeBanner(256, 160, false);
  drawWavingFlag(big, banner, 0.19f * s, 0.15f * s, 0.76f * s, 0.54f * s, {0.07f * s, 1.2f, 0.2f});
  drawPole(big, 0.15f * s, 0.09f * s, 0.98f * s, 0.075f * s, 0.08f * s);
  return shrink(big, kSuper);
}

Canvas makeArrowIcon(char shape, int size) {
  constexpr int kSuper = 4;
  float s = static_cast<float>(size * kSuper);
  Canvas big(size * kSuper, size * kSuper, Rgba{0.16f, 0.36f, 0.66f, 0});
  // Corner points of the chevron, in units of the icon's size.
  float pts[3][2] = {{0.66f, 0.18f}, {0.32f, 0.5f}, {0.66f, 0.82f}};
  if (shape == 'V') pts[0][0] = 0.18f, pts[0][1] = 0.34f, pts[1][0] = 0.5f, pts[1][1] = 0.7f,
                    pts[2][0] = 0.82f, pts[2][1] = 0.34f;
  auto chevron = [&](float px, float py) {
    float x = px / s, y = py / s;
    return std::min(segmentDistance(x, y, pts[0][0], pts[0][1], pts[1][0], pts[1][1]),
                    segmentDistance(x, y, pts[1][0], pts[1][1], pts[2][0], pts[2][1])) * s;
  };
  float weight = 0.13f * s;
  fillShape(big, [&](float px, float py) { return chevron(px, py) - weight / 2 - 0.035f * s; },
            [](float, float) { return hex(0x0E2A55); });
  fillShape(big, [&](float px, float py) { return chevron(px, py) - weight / 2; },
            [&](float, float py) { return mix(hex(0x6FB0F0), hex(0x2160B8), py / s); });
  return shrink(big, kSuper);
}

Canvas makeDialogBackground(int width, int height) {
  Canvas c(width, height);
  Noise wisps(41), fine(42);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
      Rgba p = mix(hex(0xDCE7F2), hex(0xF5F7F8), smoothstep(0.0f, 0.85f, v));
      float n = wisps.fbm(u * 3, v * 7, 6) + 0.3f * fine.fbm(u * 12, v * 20, 3);
      blendOver(p, hex(0xFFFFFF), smoothstep(0.0f, 0.5f, n) * 0.55f);
      // Two faint ribbons of wind, fading in from the left.
      for (int k = 0; k < 2; ++k) {
        float mid = 0.74f + 0.07f * k - 0.16f * u + 0.035f * std::sin(2 * kPi * (1.1f * u + 0.1f + 0.05f * k));
        float band = std::fabs(v - mid) * height - (k ? 4.0f : 9.0f);  // pixels outside the ribbon
        float fadeIn = smoothstep(0.05f, 0.7f, u);
        blendOver(p, k ? hex(0xE7D6B0) : hex(0xC6D9EE), 0.5f * fadeIn * (1 - smoothstep(-2.0f, 2.0f, band)));
      }
      c.at(x, y) = p;
    }
  return c;
}

}  // namespace assetgen
