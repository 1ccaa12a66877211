// The flagpole: its texture and its mesh.
//
// Texture layout (256 x 256, rows as stored in the file, top row first):
//   columns 0 … 127, rows 0 … 127: the gilded ball, a sphere of radius 58
//     texels centred in that square, transparent around it;
//   columns 136 … 247, all rows: the pole's cross-section, a polished
//     metal cylinder lit from the upper left;
//   everything else transparent.
// The texture store keeps each level upside down relative to the file, so
// texture coordinate v = 0 is the file's bottom row: v = 1 − row / 256.
//
// Mesh sizes (world units, in the frame "WholeFish"): the flag's hoist is
// at x = −5.76, z = −0.84 in the Scenic view and eases to x ≈ 0.22,
// z = 7.66 in the Centered view, where the pole frame is scaled by 1.8 and
// moved by (11.52, −1.8, 7.64). Seen from the camera at (0, 0.02, −10),
// both hoists lie on the line x ≈ −6.27 of the pole's own plane (z = 0),
// and the flag's top corner (14/15 of its height up) at y ≈ 4.1 … 4.25.
// So the pole (0.28 wide) has its right edge at x = −6.26, just behind the
// hoist, and the ball (0.48 across) sits on top at y 4.30 … 4.78, below the
// top of the Scenic view (y ≈ 5.03 at the pole's distance) and inside its
// left edge (x ≈ −6.69 there; the ball reaches −6.64).

#include <cmath>
#include <cstdio>
#include <string>

#include "assetgen/assets.h"

namespace assetgen {
namespace {

constexpr int kTexture = 256;
constexpr float kBallCentre = 64, kBallRadius = 58;   // texels
constexpr int kPoleLeft = 136, kPoleRight = 248;      // texels, right exclusive

// Shared mesh numbers, world units.
constexpr float kPoleCentreX = -6.40f, kPoleWidth = 0.28f;
constexpr float kPoleBottom = -6.5f;
constexpr float kBallDiameter = 0.48f, kBallCentreY = 4.54f;
constexpr float kBallZ = -0.01f;  // a hair in front, so the ball hides the pole's end

Rgba gold(float nx, float ny, float nz) {
  const float lx = -0.5f, ly = 0.6f, lz = 0.62f;  // light toward the viewer from the upper left
  float diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
  // Reflection of the view ray (0, 0, 1) about n: its y says sky above or ground below.
  float ry = 2 * nz * ny;
  float hx = lx, hy = ly, hz = lz + 1;
  float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
  float shine = std::pow(std::max(0.0f, (nx * hx + ny * hy + nz * hz) / hl), 60.0f);
  Rgba dark = hex(0xA06E12), mid = hex(0xFFC43C), bright = hex(0xFFF0B0);
  Rgba c = mix(dark, mid, clamp01(diffuse * 1.1f));
  c = mix(c, bright, clamp01((diffuse - 0.7f) * 2.5f));
  // Polished gold mirrors a warm sky above and a darker ground below.
  c = mix(c, ry > 0 ? hex(0xFFE28A) : hex(0x7A5418), 0.25f * std::fabs(ry));
  float rim = 1 - nz;
  c = mix(c, hex(0x4A3007), 0.25f * rim * rim);
  c = mix(c, hex(0xFFFBEA), clamp01(shine * 1.2f));
  return c;
}

void drawBall(Canvas& t) {
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      float dx = (x + 0.5f - kBallCentre) / kBallRadius, dy = (kBallCentre - (y + 0.5f)) / kBallRadius;
      float d2 = dx * dx + dy * dy;
      float nz = std::sqrt(std::max(0.0f, 1 - std::min(d2, 1.0f)));
      float len = std::sqrt(std::max(d2, 1e-6f));
      // Outside the disc keep the rim's colour: filtering then finds no dark fringe.
      Rgba c = d2 < 1 ? gold(dx, dy, nz) : gold(dx / len, dy / len, 0);
      c.a = clamp01((1 - std::sqrt(d2)) * kBallRadius + 0.5f);
      t.at(x, y) = c;
    }
  }
}

Rgba poleColour(float s) {  // s: −1 left edge … +1 right edge of the cylinder
  float nx = s, nz = std::sqrt(std::max(0.0f, 1 - s * s));
  const float lx = -0.55f, lz = 0.83f;
  float diffuse = std::max(0.0f, nx * lx + nz * lz);
  float shine = std::pow(std::max(0.0f, (nx * lx + nz * (lz + 1)) / std::sqrt(lx * lx + (lz + 1) * (lz + 1))), 40.0f);
  Rgba c = mix(hex(0x4A4F58), hex(0xC9CDD3), diffuse);
  // A second, softer reflection of the sky on the right side.
  float sky = std::exp(-std::pow((s - 0.55f) / 0.18f, 2.0f));
  c = mix(c, hex(0xA9C4E2), 0.35f * sky);
  c = mix(c, hex(0xFFFFFF), clamp01(shine * 1.1f));
  float rim = 1 - nz;
  return mix(c, hex(0x30343B), 0.5f * rim * rim);
}

void drawPole(Canvas& t) {
  const float half = (kPoleRight - kPoleLeft) / 2.0f, centre = kPoleLeft + half;
  for (int x = 128; x < kTexture; ++x) {
    float s = std::clamp((x + 0.5f - centre) / half, -1.0f, 1.0f);
    Rgba c = poleColour(s);
    // Two texels of soft edge inside the strip.
    c.a = clamp01(std::min(x + 0.5f - kPoleLeft, kPoleRight - (x + 0.5f)) / 2.0f);
    for (int y = 0; y < kTexture; ++y) t.at(x, y) = c;
  }
}

std::string fmt(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6f", static_cast<double>(v));
  return buffer;
}

struct Quad {
  float left, bottom, right, top, z;
  float u0, v0, u1, v1;  // v0 at the bottom edge, v1 at the top
};

// A quad facing the camera (−z), wound clockwise as seen from it:
// 0 bottom left, 1 top left, 2 top right, 3 bottom right.
std::string meshText(const std::string& name, const std::string& material, const Quad& q) {
  auto vertex = [&](float x, float y, const char* end) {
    return "   " + fmt(x) + ";" + fmt(y) + ";" + fmt(q.z) + ";" + end + "\n";
  };
  auto coords = [](float u, float v, const char* end) { return "    " + fmt(u) + ";" + fmt(v) + ";" + end + "\n"; };
  std::string s = "  Mesh " + name + " {\n   4;\n";
  s += vertex(q.left, q.bottom, ",") + vertex(q.left, q.top, ",") + vertex(q.right, q.top, ",") +
       vertex(q.right, q.bottom, ";");
  s += "   2;\n   3;0,1,2;,\n   3;0,2,3;;\n";
  s += "   MeshMaterialList {\n    1;\n    2;\n    0,\n    0;;\n    {" + material + "}\n   }\n";
  s += "   MeshTextureCoords {\n    4;\n";
  s += coords(q.u0, q.v0, ",") + coords(q.u0, q.v1, ",") + coords(q.u1, q.v1, ",") + coords(q.u1, q.v0, ";");
  s += "   }\n  }\n";
  return s;
}

std::string materialText(const std::string& name) {
  return "Material " + name +
         " {\n 1.000000;1.000000;1.000000;1.000000;;\n 0.000000;\n 0.000000;0.000000;0.000000;;\n"
         " 0.000000;0.000000;0.000000;;\n TextureFilename {\n  \"flagpole.dds\";\n }\n}\n\n";
}

const char* kIdentity =
    " FrameTransformMatrix {\n  1.000000,0.000000,0.000000,0.000000,\n  0.000000,1.000000,0.000000,0.000000,\n"
    "  0.000000,0.000000,1.000000,0.000000,\n  0.000000,0.000000,0.000000,1.000000;;\n }\n";

}  // namespace

Canvas makePoleTexture() {
  Canvas t(kTexture, kTexture, Rgba{0.5f, 0.5f, 0.5f, 0});
  drawBall(t);
  drawPole(t);
  return t;
}

std::string makePoleMesh() {
  auto v = [](float row) { return 1 - row / kTexture; };
  // The ball's square spans the 128-texel corner; the disc fills 116 of it.
  float ballHalf = kBallDiameter / 2 * (64 / kBallRadius);
  Quad top{kPoleCentreX - ballHalf, kBallCentreY - ballHalf, kPoleCentreX + ballHalf, kBallCentreY + ballHalf,
           kBallZ, 0, v(128), 0.5f, v(0)};
  Quad pole{kPoleCentreX - kPoleWidth / 2, kPoleBottom, kPoleCentreX + kPoleWidth / 2, kBallCentreY, 0,
            kPoleLeft / float(kTexture), v(252), kPoleRight / float(kTexture), v(4)};
  std::string s = "xof 0302txt 0032\n\n";
  s += materialText("top") + materialText("Default");
  s += "Frame WholeFish {\n";
  s += kIdentity;
  s += "\n Frame Frame_top {\n" + std::string(kIdentity) + meshText("top", "top", top) + " }\n";
  s += "\n Frame Frame_pole {\n" + std::string(kIdentity) + meshText("pole", "Default", pole) + " }\n";
  s += "}\n";
  return s;
}

}  // namespace assetgen
