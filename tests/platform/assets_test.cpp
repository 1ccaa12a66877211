// The scene's generated assets as the program's resource table holds them.

#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/resource_module.h"

namespace wavenel::test {
namespace {

std::uint32_t le32(ResourceBytes b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

ResourceBytes resource(const char* type, const char* name) {
  auto bytes = ResourceModule::program().find(type, name);
  EXPECT_TRUE(bytes) << type << " " << name;
  return bytes.value_or(ResourceBytes{});
}

// ---- DDS ------------------------------------------------------------------

// 256 x 256 DXT3 with 9 levels: 65536 + 16384 + 4096 + 1024 + 256 + 64 and
// three 16-byte blocks for the 4 x 4, 2 x 2 and 1 x 1 levels.
constexpr std::size_t kDxt3ChainBytes = 87408;

class DdsAssetTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DdsAssetTest, HeaderSays256Dxt3WithNineLevelsAndTheDataMatches) {
  ResourceBytes dds = resource("RCDATA", GetParam());
  ASSERT_GE(dds.size(), 128u);
  EXPECT_EQ(le32(dds, 0), 0x20534444u);  // "DDS "
  EXPECT_EQ(le32(dds, 4), 124u);
  EXPECT_EQ(le32(dds, 8) & 0xA1007u, 0xA1007u);  // caps, size, pixel format, mip count, linear size
  EXPECT_EQ(le32(dds, 12), 256u);                // height
  EXPECT_EQ(le32(dds, 16), 256u);                // width
  EXPECT_EQ(le32(dds, 20), 65536u);              // top level's linear size
  EXPECT_EQ(le32(dds, 28), 9u);                  // mipmap levels
  EXPECT_EQ(le32(dds, 76), 32u);                 // pixel format size
  EXPECT_EQ(le32(dds, 80) & 0x4u, 0x4u);         // FourCC
  EXPECT_EQ(le32(dds, 84), 0x33545844u);         // "DXT3"
  EXPECT_EQ(le32(dds, 108) & 0x401008u, 0x401008u);
  EXPECT_EQ(dds.size(), 128 + kDxt3ChainBytes);
}

INSTANTIATE_TEST_SUITE_P(Textures, DdsAssetTest,
                         ::testing::Values("CLOUD0.DDS", "CLOUD1.DDS", "CLOUD2.DDS", "CLOUD3.DDS", "CLOUD4.DDS",
                                           "CLOUD5.DDS", "FLAGPOLE.DDS"));

// The explicit 4-bit alpha of texel (x, y) of the top level.
int dxt3Alpha(ResourceBytes dds, int x, int y) {
  std::size_t block = 128 + (static_cast<std::size_t>(y / 4) * 64 + x / 4) * 16;
  int index = (y % 4) * 4 + x % 4;
  return (dds[block + index / 2] >> (4 * (index % 2))) & 0xF;
}

TEST(CloudAssetTest, EachCloudIsSoftAndOpaqueInsideWithNothingOnItsBorder) {
  for (int i = 0; i < 6; ++i) {
    std::string name = "cloud" + std::to_string(i) + ".dds";  // found regardless of case
    ResourceBytes dds = resource("RCDATA", name.c_str());
    ASSERT_EQ(dds.size(), 128 + kDxt3ChainBytes);
    int opaque = 0, partial = 0, border = 0;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        int a = dxt3Alpha(dds, x, y);
        opaque += a == 15, partial += a > 0 && a < 15;
        if (x < 4 || y < 4 || x >= 252 || y >= 252) border += a;
      }
    EXPECT_EQ(border, 0) << name;  // no square edge can show
    EXPECT_GT(opaque, 256 * 256 / 25) << name;  // a cloud, not a haze
    EXPECT_GT(partial, opaque / 5) << name;     // with soft edges
  }
}

// ---- PNG ------------------------------------------------------------------

struct PngCase {
  const char* type;
  const char* name;
  std::uint32_t width, height;
  bool alpha, palette;
};

class PngAssetTest : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngAssetTest, DecodesWithItsSize) {
  const PngCase& c = GetParam();
  ResourceBytes bytes = resource(c.type, c.name);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) << image.message;
  EXPECT_EQ(image.width, c.width);
  EXPECT_EQ(image.height, c.height);
  EXPECT_EQ((image.format & PNG_FORMAT_FLAG_ALPHA) != 0, c.alpha);
  EXPECT_EQ((image.format & PNG_FORMAT_FLAG_COLORMAP) != 0, c.palette);
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
  if (c.alpha) {  // icons: transparent corners around an opaque picture
    EXPECT_EQ(pixels[3], 0);
    int opaque = 0;
    for (std::size_t i = 3; i < pixels.size(); i += 4) opaque += pixels[i] == 255;
    EXPECT_GT(opaque, static_cast<int>(c.width * c.height / 8));
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, PngAssetTest,
                         ::testing::Values(PngCase{"RCDATA", "CLOUDS_BG.PNG", 1024, 768, false, false},
                                           PngCase{"RCDATA", "Spectrum.png", 256, 256, false, false},
                                           PngCase{"RCDATA", "PROPICONS.PNG", 152, 112, false, true},
                                           PngCase{"RCDATA", "Bonus-Strevin.png", 1024, 683, false, false},
                                           PngCase{"ICON", "100", 64, 64, true, false},
                                           PngCase{"ICON", "102", 32, 32, true, false},
                                           PngCase{"ICON", "103", 32, 32, true, false},
                                           PngCase{"BITMAP", "252", 640, 480, false, false}));

TEST(DialogBackgroundTest, IsLightEnoughForDarkText) {
  ResourceBytes bytes = resource("BITMAP", "252");
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
  image.format = PNG_FORMAT_GRAY;
  std::vector<unsigned char> grey(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr));
  EXPECT_GT(*std::min_element(grey.begin(), grey.end()), 190);
}

// ---- flagpole.x -----------------------------------------------------------

struct Quad {
  float x[4], y[4], z[4];
};

// The four vertices of the text mesh `name` ("Mesh name { 4; x;y;z;, ...").
Quad meshQuad(const std::string& text, const std::string& name) {
  Quad q{};
  std::size_t at = text.find("Mesh " + name + " {");
  EXPECT_NE(at, std::string::npos) << name;
  if (at == std::string::npos) return q;
  std::string body = text.substr(text.find('{', at) + 1);
  for (char& ch : body)
    if (ch == ';' || ch == ',') ch = ' ';
  std::istringstream in(body);
  int count = 0;
  in >> count;
  EXPECT_EQ(count, 4);
  for (int i = 0; i < 4; ++i) in >> q.x[i] >> q.y[i] >> q.z[i];
  int faces = 0;
  in >> faces;
  EXPECT_EQ(faces, 2);
  return q;
}

std::string poleText() {
  ResourceBytes x = resource("RCDATA", "FLAGPOLE.X");
  return std::string(x.begin(), x.end());
}

TEST(FlagpoleMeshTest, IsATextFileWithTheFramesMeshesAndMaterials) {
  std::string text = poleText();
  EXPECT_EQ(text.rfind("xof 0302txt 0032", 0), 0u);
  for (const char* part : {"Frame WholeFish {", "Frame Frame_top {", "Mesh top {", "Frame Frame_pole {",
                           "Mesh pole {", "Material top {", "Material Default {", "{top}", "{Default}",
                           "TextureFilename", "\"flagpole.dds\";", "MeshTextureCoords"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  EXPECT_EQ(text.find("MeshNormals"), std::string::npos);  // the loader computes them
  EXPECT_LT(text.find("Frame WholeFish"), text.find("Frame Frame_top"));
  EXPECT_LT(text.find("Frame Frame_top"), text.find("Frame Frame_pole"));
}

TEST(FlagpoleMeshTest, BothQuadsFaceTheCamera) {
  std::string text = poleText();
  for (const char* name : {"top", "pole"}) {
    Quad q = meshQuad(text, name);
    // Triangles (0, 1, 2) and (0, 2, 3): (p1 − p0) × (p2 − p1) points along −z.
    for (auto [a, b, c] : {std::array{0, 1, 2}, std::array{0, 2, 3}}) {
      float ux = q.x[b] - q.x[a], uy = q.y[b] - q.y[a], vx = q.x[c] - q.x[b], vy = q.y[c] - q.y[b];
      EXPECT_LT(ux * vy - uy * vx, 0) << name;
      EXPECT_EQ(q.z[a], q.z[b]);
      EXPECT_EQ(q.z[b], q.z[c]);
    }
  }
}

// Where a point of the flag appears on the pole's plane, seen from the eye.
float onPolePlane(float value, float eye, float pointZ, float planeZ) {
  return eye + (value - eye) * (planeZ + 10) / (pointZ + 10);  // the eye is at z = −10
}

struct View {
  const char* name;
  float hoistX, flagBottom, flagHeight, flagZ;
  float scale, moveX, moveY, moveZ;  // the pole frame: p · scale + move (x and y)
};

TEST(FlagpoleMeshTest, ThePoleStandsJustLeftOfTheHoistWithTheBallAboveTheFlag) {
  std::string text = poleText();
  Quad pole = meshQuad(text, "pole"), ball = meshQuad(text, "top");
  float poleLeft = std::min(pole.x[0], pole.x[2]), poleRight = std::max(pole.x[0], pole.x[2]);
  float ballBottom = std::min(ball.y[0], ball.y[1]), ballTop = std::max(ball.y[0], ball.y[1]);
  float poleBottom = std::min(pole.y[0], pole.y[1]);
  const View views[] = {
      {"Scenic, height 6", -5.76f, -1.71f, 6, -0.84f, 1, 0, 0, -0.02f},
      {"Scenic, height 8", -5.76f, -3.6f, 8, -0.84f, 1, 0, 0, -0.02f},
      {"Centered, height 6", 0.22f, 0, 6, 7.66f, 1.8f, 11.52f, -1.8f, 7.64f},
      {"Centered, height 8", 0.22f, -1.71f, 8, 7.66f, 1.8f, 11.52f, -1.8f, 7.64f},
  };
  for (const View& v : views) {
    auto toMesh = [&](float world, float move) { return (world - move) / v.scale; };
    float planeZ = v.moveZ + pole.z[0];
    // The hoist's top corner is held 14/15 of the flag's height up.
    float hoistX = toMesh(onPolePlane(v.hoistX, 0, v.flagZ, planeZ), v.moveX);
    float topY = toMesh(onPolePlane(v.flagBottom + v.flagHeight * 14 / 15, 0.02f, v.flagZ, planeZ), v.moveY);
    float viewTop = toMesh(0.02f + (planeZ + 10) * std::tan(0.9305f / 2), v.moveY);
    float viewBottom = toMesh(0.02f - (planeZ + 10) * std::tan(0.9305f / 2), v.moveY);
    EXPECT_GT(hoistX, poleLeft + (poleRight - poleLeft) / 2) << v.name;  // the flag hides at most half the pole
    EXPECT_LT(hoistX, poleRight + 0.05f) << v.name;                       // and leaves no gap
    EXPECT_GT(ballBottom, topY) << v.name;
    EXPECT_LT(ballBottom - topY, 0.6f) << v.name;
    EXPECT_LT(ballTop, viewTop) << v.name;
    EXPECT_LT(poleBottom, viewBottom) << v.name;
  }
}

}  // namespace
}  // namespace wavenel::test
