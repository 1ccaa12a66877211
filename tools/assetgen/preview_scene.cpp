// A rough picture of the scene for judging the assets together: the sky,
// a few clouds, the pole of the generated flagpole.x and a flat flag, all
// planes facing the fixed camera, seen as the program's projection sees
// them (eye (0, 0.02, −10), field of view 0.9305 rad, aspect 0.75).

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "assetgen/assets.h"
#include "assetgen/image_io.h"
#include "assetgen/preview_scene.h"

namespace assetgen {
namespace {

struct Quad {
  float x[4], y[4], z[4], u[4], v[4];
};

// Vertices and texture coordinates of the text mesh `name`.
Quad readQuad(const std::string& text, const std::string& name) {
  std::size_t at = text.find("Mesh " + name + " {");
  std::size_t tc = text.find("MeshTextureCoords {", at);
  if (at == std::string::npos || tc == std::string::npos) throw std::runtime_error("no mesh " + name);
  auto numbers = [](std::string s) {
    for (char& ch : s)
      if (ch == ';' || ch == ',') ch = ' ';
    return std::istringstream(s);
  };
  Quad q{};
  auto in = numbers(text.substr(text.find('{', at) + 1));
  int count = 0;
  in >> count;
  for (int i = 0; i < 4; ++i) in >> q.x[i] >> q.y[i] >> q.z[i];
  auto uv = numbers(text.substr(text.find('{', tc) + 1));
  uv >> count;
  for (int i = 0; i < 4; ++i) uv >> q.u[i] >> q.v[i];
  return q;
}

struct Camera {
  int width, height;
  float c = 1 / std::tan(0.9305f / 2);
  float px(float x, float z) const { return (x * 0.75f * c / (z + 10) + 1) / 2 * width; }
  float py(float y, float z) const { return (1 - (y - 0.02f) * c / (z + 10)) / 2 * height; }
};

// Paints a screen-aligned rectangle with a picture (u right, v up or down).
void paintRect(Canvas& target, float x0, float y0, float x1, float y1, const Canvas& picture, float u0, float v0,
               float u1, float v1) {
  for (int y = std::max(0, static_cast<int>(y0)); y < std::min(target.height, static_cast<int>(y1) + 1); ++y)
    for (int x = std::max(0, static_cast<int>(x0)); x < std::min(target.width, static_cast<int>(x1) + 1); ++x) {
      float s = (x + 0.5f - x0) / (x1 - x0), t = (y + 0.5f - y0) / (y1 - y0);
      if (s < 0 || s > 1 || t < 0 || t > 1) continue;
      float u = mix(u0, u1, s), v = mix(v0, v1, t);
      Rgba c = picture.sample(u * picture.width, v * picture.height);
      if (c.a * 255 >= 80) blendOver(target.at(x, y), c, 1);  // the scene's alpha test
    }
}

struct Pose {
  float scale, moveX, moveY, moveZ;  // the pole frame
  float hoistX, flagY, flagZ, flagHeight;
};

Canvas render(const Camera& cam, const Pose& pose, const std::string& mesh, const Canvas& poleTexture,
              const Canvas& sky, const Canvas& banner) {
  Canvas frame(cam.width, cam.height);
  // The backdrop overfills the view by 1.387 in each direction.
  float over = 9000 * 0.9305f * 0.75f * cam.c / 9010;
  paintRect(frame, 0, 0, cam.width, cam.height, sky, 0.5f - 0.5f / over, 0.5f - 0.5f / over, 0.5f + 0.5f / over,
            0.5f + 0.5f / over);
  for (int i = 0; i < 4; ++i) {
    static constexpr float kAt[4][2] = {{-4, 3.5f}, {1, 1}, {4, -2.5f}, {5.5f, 3}};
    Canvas cloud = makeCloud(i);
    paintRect(frame, cam.px(kAt[i][0] - 1, 0), cam.py(kAt[i][1] + 1, 0), cam.px(kAt[i][0] + 1, 0),
              cam.py(kAt[i][1] - 1, 0), cloud, 0, 0, 1, 1);
  }
  // The pole first: in the scene the ball hides the pole's end by depth.
  for (const char* name : {"pole", "top"}) {
    Quad q = readQuad(mesh, name);
    // Vertex 1 is the top left corner, vertex 3 the bottom right.
    float z = q.z[0] + pose.moveZ;
    float left = q.x[1] * pose.scale + pose.moveX, top = q.y[1] * pose.scale + pose.moveY;
    float right = q.x[3] * pose.scale + pose.moveX, bottom = q.y[3] * pose.scale + pose.moveY;
    // The texture store keeps levels upside down: file row = (1 − v) · height.
    paintRect(frame, cam.px(left, z), cam.py(top, z), cam.px(right, z), cam.py(bottom, z), poleTexture, q.u[1],
              1 - q.v[1], q.u[3], 1 - q.v[3]);
  }
  float w = pose.flagHeight * 1.6f;
  float flagTop = pose.flagY + pose.flagHeight * 14 / 15;
  paintRect(frame, cam.px(pose.hoistX, pose.flagZ), cam.py(flagTop, pose.flagZ), cam.px(pose.hoistX + w, pose.flagZ),
            cam.py(pose.flagY, pose.flagZ), banner, 0, 0, 1, 1);
  return frame;
}

}  // namespace

void previewScene(const std::filesystem::path& assets, const std::filesystem::path& out) {
  std::ifstream in(assets / "flagpole.x", std::ios::binary);
  std::string mesh((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Canvas poleTexture = readDds(assets / "FLAGPOLE.DDS").front();
  Canvas sky = makeSky(1024, 768), banner = makeBanner(512, 320, true);
  Camera cam{1280, 720};
  const Pose scenic{1, 0, 0, -0.02f, -5.76f, -1.71f, -0.84f, 6};
  writePng(out / "scene_scenic.png", render(cam, scenic, mesh, poleTexture, sky, banner), PngKind::Rgb);
  const Pose centered{1.8f, 11.52f, -1.8f, 7.64f, 0.22f, 0, 7.66f, 6};
  writePng(out / "scene_centered.png", render(cam, centered, mesh, poleTexture, sky, banner), PngKind::Rgb);
}

}  // namespace assetgen
