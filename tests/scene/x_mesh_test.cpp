// The .x reader and the mesh tree: the shipped flagpole, a binary file and
// its text twin, material order, normals, the material colour rule and
// malformed files.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "scene/x_file.h"
#include "scene/x_mesh.h"

namespace wavenel::test {
namespace {

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// A text file with one frame holding one mesh.
std::string textMesh(const std::string& meshBody) {
  return "xof 0302txt 0032\n"
         "template Extra { <12345678-0000-0000-0000-000000000000> DWORD n; }\n"
         "Frame Top {\n FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 2,3,4,1;; }\n"
         " Mesh quad {\n" +
         meshBody + " }\n}\n";
}

const char* kQuad =
    "4; 0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;;\n"
    "4; 3;0,1,2;, 3;0,2,3;, 3;0,1,2;, 3;0,2,3;;\n";

std::vector<std::string> names(XFrameNode* node) {
  std::vector<std::string> out;
  for (; node; node = node->nextSibling.get()) {
    out.push_back(node->name);
    for (const std::string& inner : names(node->firstChild.get())) out.push_back(node->name + "/" + inner);
  }
  return out;
}

TEST(XMeshTest, TheShippedFlagpoleGivesItsTreeAndNormals) {
  XMeshFile file;
  ASSERT_EQ(file.load("flagpole.x"), S_OK);
  EXPECT_EQ(names(file.root()),
            (std::vector<std::string>{"D3DFile_Root", "D3DFile_Root/WholeFish", "D3DFile_Root/WholeFish/Frame_top",
                                      "D3DFile_Root/WholeFish/Frame_top/top", "D3DFile_Root/WholeFish/Frame_pole",
                                      "D3DFile_Root/WholeFish/Frame_pole/pole"}));
  for (const char* mesh : {"top", "pole"}) {
    XFrameNode* node = file.findFrame(mesh);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->isMesh);
    EXPECT_EQ(node->vertices.size(), 4u);
    EXPECT_EQ(node->indices.size(), 6u);
    EXPECT_EQ(node->materialCount, 1u);
    EXPECT_EQ(node->materials[0].textureName, "flagpole.dds");
    for (const XMeshVertex& v : node->vertices) {
      EXPECT_FLOAT_EQ(v.nx, 0);
      EXPECT_FLOAT_EQ(v.ny, 0);
      EXPECT_FLOAT_EQ(v.nz, -1);
    }
  }
  EXPECT_EQ(file.findFrame("wholefish"), file.findFrame("WholeFish"));
  EXPECT_EQ(file.findFrame(nullptr), file.root());
}

// Binary tokens of the format.
class BinaryWriter {
 public:
  explicit BinaryWriter(bool doubles) : doubles_(doubles) {
    const std::string header = doubles ? "xof 0302bin 0064" : "xof 0302bin 0032";
    out.assign(header.begin(), header.end());
  }
  void token(std::uint16_t t) { put(&t, 2); }
  void name(const std::string& s) {
    token(1);
    word(std::uint32_t(s.size()));
    put(s.data(), s.size());
  }
  void string(const std::string& s) {
    token(2);
    word(std::uint32_t(s.size()));
    put(s.data(), s.size());
    token(20);
  }
  void ints(std::initializer_list<std::uint32_t> v) {
    token(6);
    word(std::uint32_t(v.size()));
    for (std::uint32_t x : v) word(x);
  }
  void floats(std::initializer_list<double> v) {
    token(7);
    word(std::uint32_t(v.size()));
    for (double x : v) {
      if (doubles_) put(&x, 8);
      else {
        const auto f = float(x);
        put(&f, 4);
      }
    }
  }
  void open() { token(10); }
  void close() { token(11); }
  std::vector<std::uint8_t> out;

 private:
  void word(std::uint32_t v) { put(&v, 4); }
  void put(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  bool doubles_;
};

std::vector<std::uint8_t> binaryTwin(bool doubles) {
  BinaryWriter w(doubles);
  w.name("Frame"), w.name("Top"), w.open();
  w.name("FrameTransformMatrix"), w.open(), w.floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 3, 4, 1}), w.close();
  w.name("Mesh"), w.name("quad"), w.open();
  w.ints({4}), w.floats({0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0});
  w.ints({4, 3, 0, 1, 2, 3, 0, 2, 3, 3, 0, 1, 2, 3, 0, 2, 3});
  w.name("MeshMaterialList"), w.open(), w.ints({2, 4, 1, 0, 1, 0});
  w.name("Material"), w.open(), w.floats({1, 0, 0, 1, 5, 0.5, 0.5, 0.5, 0, 0, 0});
  w.name("TextureFilename"), w.open(), w.string("a.dds"), w.close(), w.close();
  w.name("Material"), w.open(), w.floats({2, 1, 1, 1, 0, 0, 0, 0, 0.25, 0, 0}), w.close();
  w.close();
  w.close(), w.close();
  return w.out;
}

const char* kTwinBody =
    "4; 0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;;\n"
    "4; 3;0,1,2;, 3;0,2,3;, 3;0,1,2;, 3;0,2,3;;\n"
    "MeshMaterialList { 2; 4; 1,0,1,0;;\n"
    "  Material { 1;0;0;1;; 5; 0.5;0.5;0.5;; 0;0;0;; TextureFilename { \"a.dds\"; } }\n"
    "  Material { 2;1;1;1;; 0; 0;0;0;; 0.25;0;0;; }\n"
    "}\n";

void expectSameMesh(XMeshFile& a, XMeshFile& b) {
  EXPECT_EQ(names(a.root()), names(b.root()));
  XFrameNode* ma = a.findFrame("quad");
  XFrameNode* mb = b.findFrame("quad");
  ASSERT_TRUE(ma && mb);
  EXPECT_EQ(ma->indices, mb->indices);
  EXPECT_EQ(ma->materialCount, mb->materialCount);
  for (std::size_t v = 0; v < 4; ++v) EXPECT_EQ(std::memcmp(&ma->vertices[v], &mb->vertices[v], sizeof(XMeshVertex)), 0);
  EXPECT_EQ(std::memcmp(&a.findFrame("Top")->matrix, &b.findFrame("Top")->matrix, sizeof(RenderMatrix)), 0);
  for (std::uint32_t m = 0; m < 2; ++m) {
    EXPECT_EQ(ma->materials[m].textureName, mb->materials[m].textureName);
    EXPECT_EQ(ma->materials[m].indexCount, mb->materials[m].indexCount);
    EXPECT_EQ(ma->materials[m].values.diffuse.r, mb->materials[m].values.diffuse.r);
  }
}

TEST(XMeshTest, ABinaryFileGivesTheTreeOfItsTextTwin) {
  XMeshFile text;
  ASSERT_EQ(text.loadBytes(bytesOf(textMesh(kTwinBody))), S_OK);
  for (bool doubles : {false, true}) {
    XMeshFile binary;
    ASSERT_EQ(binary.loadBytes(binaryTwin(doubles)), S_OK) << doubles;
    expectSameMesh(text, binary);
  }
  EXPECT_EQ(text.findFrame("Top")->matrix.m[3][2], 4.0f);
}

TEST(XMeshTest, TrianglesAreGroupedByMaterialInFaceOrder) {
  XMeshFile file;
  ASSERT_EQ(file.loadBytes(bytesOf(textMesh(kTwinBody))), S_OK);
  XFrameNode* mesh = file.findFrame("quad");
  // Faces 1 and 3 have material 0, faces 0 and 2 material 1.
  EXPECT_EQ(mesh->indices, (std::vector<std::uint16_t>{0, 2, 3, 0, 2, 3, 0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(mesh->materials[0].indexCount, 6u);
  EXPECT_EQ(mesh->materials[1].indexCount, 6u);
  EXPECT_EQ(mesh->materials[0].textureName, "a.dds");
  // Red 2.0 becomes 3.0 in the diffuse colour only.
  EXPECT_EQ(mesh->materials[1].values.diffuse.r, 3.0f);
  EXPECT_EQ(mesh->materials[1].values.ambient.r, 2.0f);
  EXPECT_EQ(mesh->materials[1].values.emissive.r, 0.25f);
  EXPECT_EQ(mesh->materials[0].values.power, 5.0f);
  EXPECT_EQ(mesh->materials[0].values.specular.a, 0.0f);
}

TEST(XMeshTest, ShortNormalsAreIgnoredAndNormalsComputed) {
  const std::string body = std::string(kQuad) + "MeshNormals { 1; 1;0;0;; 1; 3;0,0,0;; }\n";
  XMeshFile file;
  ASSERT_EQ(file.loadBytes(bytesOf(textMesh(body))), S_OK);
  for (const XMeshVertex& v : file.findFrame("quad")->vertices) EXPECT_FLOAT_EQ(v.nz, -1);
  const std::string full = std::string(kQuad) + "MeshNormals { 4; 1;0;0;, 1;0;0;, 1;0;0;, 1;0;0;; 0;; }\n";
  ASSERT_EQ(file.loadBytes(bytesOf(textMesh(full))), S_OK);
  for (const XMeshVertex& v : file.findFrame("quad")->vertices) EXPECT_FLOAT_EQ(v.nx, 1);
}

TEST(XMeshTest, MalformedFilesAreRefusedAndLeaveNoTree) {
  const std::string cases[] = {
      "xof 0303txt 0032\nFrame A { }",                   // another version
      "xof 0302txt 0032\nFrame A { ",                    // no closing brace
      "xof 0302txt 0032\nUnknownThing A { 1; }",         // no such template
      textMesh("9; 0;0;0;, 0;1;0;;\n 1; 3;0,1,2;;\n"),   // fewer vertices than stated
      textMesh("3; 0;0;0;, 0;1;0;, 1;1;0;;\n 1; 3;0,1,7;;\n"),  // an index past the vertices
      textMesh(std::string(kQuad) + "MeshTextureCoords { 4; 0;0;; }\n"),  // short coordinates
      textMesh(std::string(kQuad) + "MeshMaterialList { 1; 9; 0;; }\n"),  // short face list
      "xof 0302txt 0032\nFrame A { \"unterminated }",
  };
  for (const std::string& c : cases) {
    XMeshFile file;
    ASSERT_EQ(file.loadBytes(bytesOf(textMesh(kQuad))), S_OK);
    EXPECT_LT(file.loadBytes(bytesOf(c)), 0) << c;
    EXPECT_EQ(file.root(), nullptr) << c;
  }
  std::vector<std::uint8_t> truncated = binaryTwin(false);
  truncated.resize(truncated.size() - 7);
  XMeshFile file;
  EXPECT_LT(file.loadBytes(truncated), 0);
  EXPECT_EQ(file.root(), nullptr);
}

// Numbers that are not finite, or counts and indices that are not whole
// or lie beyond the data, are malformed input: refused, not converted.
TEST(XMeshTest, NonFiniteNumbersAndCountsBeyondTheDataAreRefused) {
  struct Case {
    const char* what;
    std::string body;
  };
  const std::string quadFaces = "4; 3;0,1,2;, 3;0,2,3;, 3;0,1,2;, 3;0,2,3;;\n";
  const Case cases[] = {
      {"vertex count -nan", "-nan; 0;0;0;;\n 0;;\n"},
      {"vertex count +inf", "+inf; 0;0;0;;\n 0;;\n"},
      {"vertex count 2.5", "2.5; 0;0;0;, 0;1;0;, 1;1;0;;\n 0;;\n"},
      {"face count -nan", "3; 0;0;0;, 0;1;0;, 1;1;0;;\n -nan; 3;0,1,2;;\n"},
      {"face count +inf", "3; 0;0;0;, 0;1;0;, 1;1;0;;\n +inf; 3;0,1,2;;\n"},
      {"face count past the data", "3; 0;0;0;, 0;1;0;, 1;1;0;;\n 4000000000; 3;0,1,2;;\n"},
      {"corner count -nan", "3; 0;0;0;, 0;1;0;, 1;1;0;;\n 1; -nan;0,1,2;;\n"},
      {"index -nan", "3; 0;0;0;, 0;1;0;, 1;1;0;;\n 1; 3;0,-nan,2;;\n"},
      {"index 1.5", "3; 0;0;0;, 0;1;0;, 1;1;0;;\n 1; 3;0,1.5,2;;\n"},
      {"position -inf", "3; 0;-inf;0;, 0;1;0;, 1;1;0;;\n 1; 3;0,1,2;;\n"},
      {"position beyond a float", "3; 0;1e300;0;, 0;1;0;, 1;1;0;;\n 1; 3;0,1,2;;\n"},
      {"material count nan", std::string(kQuad) + "MeshMaterialList { -nan; 4; 0,0,0,0;; }\n"},
      {"face index count +inf", std::string(kQuad) + "MeshMaterialList { 2; +inf; 0,0,0,0;; }\n"},
      {"face material -nan", std::string(kQuad) + "MeshMaterialList { 2; 4; 0,-nan,1,0;; }\n"},
      {"face material 1e12", std::string(kQuad) + "MeshMaterialList { 2; 4; 0,1e12,1,0;; }\n"},
      {"normal count nan", std::string(kQuad) + "MeshNormals { -nan; 1;0;0;; 0;; }\n"},
      {"texture pair +inf", std::string(kQuad) + "MeshTextureCoords { 4; 0;0;, +inf;0;, 0;0;, 0;0;; }\n"},
      {"matrix nan", ""},
  };
  for (const Case& c : cases) {
    std::string file = textMesh(c.body);
    if (c.body.empty()) {
      file = textMesh(kQuad);
      file.replace(file.find("2,3,4,1"), 7, "2,-nan,4,1");
    }
    XMeshFile mesh;
    EXPECT_EQ(mesh.loadBytes(bytesOf(file)), kXFileBadValue) << c.what;
    EXPECT_EQ(mesh.root(), nullptr) << c.what;
  }
  // The same in a binary file, whose floats can hold any bit pattern.
  for (double bad : {std::nan(""), HUGE_VAL, 1e300}) {
    for (bool doubles : {false, true}) {
      if (bad == 1e300 && !doubles) continue;  // a 32-bit float cannot hold it
      BinaryWriter w(doubles);
      w.name("Mesh"), w.name("m"), w.open();
      w.ints({3}), w.floats({0, 0, 0, 0, bad, 0, 1, 1, 0}), w.ints({1, 3, 0, 1, 2});
      w.close();
      XMeshFile mesh;
      EXPECT_EQ(mesh.loadBytes(w.out), kXFileBadValue) << bad << " doubles " << doubles;
    }
  }
}

TEST(XMeshTest, FacesOfMoreCornersBecomeFans) {
  XMeshFile file;
  ASSERT_EQ(file.loadBytes(bytesOf(textMesh("5; 0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;, 0.5;-1;0;;\n 2; 5;0,1,2,3,4;, 2;0,1;;\n"))),
            S_OK);
  EXPECT_EQ(file.findFrame("quad")->indices, (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
}

}  // namespace
}  // namespace wavenel::test
