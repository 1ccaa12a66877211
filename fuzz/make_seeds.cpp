// Writes the fuzz targets' seed corpora: a few small valid inputs of each
// kind, made with the same writers the tests use.
//   fuzz_seeds OUT_DIR FLAGPOLE_X

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "flagpack/archive_writer.h"
#include "image_fixtures.h"
#include "photo_fixtures.h"

namespace fs = std::filesystem;
using namespace wavenel;
using test::ImageBytes;

namespace {

fs::path out;

void put(const std::string& target, const std::string& name, const std::vector<unsigned char>& bytes) {
  fs::create_directories(out / target);
  std::ofstream f(out / target / name, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void put(const std::string& target, const std::string& name, const std::string& text) {
  put(target, name, std::vector<unsigned char>(text.begin(), text.end()));
}

ImageBytes rgbaPng(int w, int h, bool interlaced) {
  test::PngPicture p{w, h, PNG_COLOR_TYPE_RGBA, 8, interlaced};
  for (int y = 0; y < h; ++y) {
    ImageBytes row;
    for (int x = 0; x < w * 4; ++x) row.push_back(static_cast<unsigned char>(x * 7 + y * 13));
    p.rows.push_back(row);
  }
  return test::encodePng(p);
}

ImageBytes palettePng() {
  test::PngPicture p{5, 3, PNG_COLOR_TYPE_PALETTE, 4, false};
  p.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int y = 0; y < 3; ++y) p.rows.push_back(test::packRow({0, 1, 2, 1, 0}, 4));
  return test::encodePng(p);
}

ImageBytes greyPng16() {
  test::PngPicture p{3, 2, PNG_COLOR_TYPE_GRAY, 16, false};
  for (int y = 0; y < 2; ++y) p.rows.push_back({0x12, 0x34, 0xFF, 0x00, 0x80, 0x80});
  return test::encodePng(p);
}

// Photos as phones and browsers save them: HEIC and AVIF (one of them
// turned by its irot box, one with alpha), lossy and lossless WebP.
void photos() {
  const test::RgbPicture picture(12, 8, [](int x, int y) {
    return test::RgbPixel{static_cast<std::uint8_t>(x * 20), static_cast<std::uint8_t>(y * 30), 90};
  });
  put("heif", "plain.heic", test::encodeHeif(picture, heif_compression_HEVC));
  put("heif", "turned.heic",
      test::encodeHeif(picture.turnedAnticlockwise(), heif_compression_HEVC, test::Orientation::TurnClockwise));
  put("heif", "alpha.avif", test::encodeHeif(picture, heif_compression_AV1, test::Orientation::Upright, true));
  put("webp", "lossy.webp", test::encodeWebp(picture, false));
  put("webp", "lossless.webp", test::encodeWebp(picture, true, true));
}

void pictures() {
  put("png", "rgba.png", rgbaPng(7, 5, false));
  put("png", "laced.png", rgbaPng(9, 9, true));
  put("png", "palette.png", palettePng());
  put("png", "grey16.png", greyPng16());
  ImageBytes text = test::pngClaiming(2, 2);
  put("png", "claiming.png", text);
  test::JpegPicture colour = test::solidJpeg(16, 8, {10, 200, 30}, JCS_RGB);
  put("jpeg", "colour.jpg", test::encodeJpeg(colour));
  colour.progressive = true;
  put("jpeg", "progressive.jpg", test::encodeJpeg(colour));
  put("jpeg", "grey.jpg", test::encodeJpeg(test::solidJpeg(8, 8, {99}, JCS_GRAYSCALE)));
  put("jpeg", "cmyk.jpg", test::encodeJpeg(test::solidJpeg(8, 8, {1, 2, 3, 4}, JCS_CMYK)));
  photos();
}

pack::FlagEntry flag(std::int32_t id) {
  return {id, 0, "A.png", "A64.png", "A64.png", "A16.png", {{1000, 30000 + 100 * id}, {1009, 30009 + 100 * id}}};
}

pack::FolderEntry folder(std::int32_t id, std::vector<std::int32_t> members) {
  return {id, 0, "All.png", "All.png", "All.png", {{1000, 6030100}}, std::move(members)};
}

std::vector<pack::Word> words() {
  return {{0, 0, 0, "English"}, {0, 1000, 1, "Name"}, {0, 1009, 1, "Status"}, {0, 31600, 2, "Flag\\par \\tab one"}};
}

void archives() {
  pack::ArchiveWriter w;
  w.head("Flags");
  w.flag(flag(16));
  w.flag(flag(46));
  w.words(words());
  w.folder(folder(60001, {16, 46}));
  w.folder(folder(60008, {60001, 16}));
  w.file("A.png", palettePng());
  w.file("empty.png", {});
  put("archive", "standalone.archive", w.archive());
  put("archive", "appended.archive", pack::appendArchive({'E', 'L', 'F', 0, 1, 2, 3}, w.archive()));
  put("flag_record", "flag.bin", pack::flagPayload(flag(16)));
  pack::FlagEntry replace = flag(16);
  replace.mode = 2;
  put("flag_record", "replace.bin", pack::flagPayload(replace));
  put("folder_record", "folder.bin", pack::folderPayload(folder(60001, {16, 46, 60001})));
  put("folder_record", "empty.bin", pack::folderPayload(folder(60007, {})));
  put("word_list", "words.bin", pack::wordListPayload(words()));
}

void meshes(const fs::path& flagpole) {
  std::ifstream in(flagpole, std::ios::binary);
  put("x_file", "flagpole.x", std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}));
  put("x_file", "quad.x",
      "xof 0302txt 0032\n"
      "Frame Top {\n FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 2,3,4,1;; }\n"
      " Mesh quad {\n 4; 0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;;\n 2; 3;0,1,2;, 4;0,1,2,3;;\n"
      "  MeshMaterialList { 2; 2; 0,1;; Material { 1;0;0;1;; 5; 0.5;0.5;0.5;; 0;0;0;; TextureFilename { \"a.dds\"; } }\n"
      "   {Other} }\n"
      "  MeshNormals { 4; 0;0;1;, 0;0;1;, 0;0;1;, 0;0;1;; 0;; }\n"
      "  MeshTextureCoords { 4; 0;0;, 0;1;, 1;1;, 1;0;; }\n }\n}\n"
      "Material Other { 2;1;1;1;; 0; 0;0;0;; 0.25;0;0;; }\n");
}

// A DDS of width x height with the given pixel format words and levels.
std::vector<unsigned char> dds(std::uint32_t w, std::uint32_t h, std::uint32_t formatFlags, std::uint32_t fourCC,
                               std::uint32_t bits, std::uint32_t levels, std::size_t dataBytes) {
  std::vector<std::uint32_t> header(32, 0);
  header[0] = 0x20534444;  // "DDS "
  header[1] = 124;
  header[2] = 0x1 | 0x2 | 0x4 | 0x1000 | (levels > 1 ? 0x20000 : 0);
  header[3] = h;
  header[4] = w;
  header[7] = levels;
  header[19] = 32;
  header[20] = formatFlags;
  header[21] = fourCC;
  header[22] = bits;
  if (bits == 32) header[23] = 0xFF0000, header[24] = 0xFF00, header[25] = 0xFF, header[26] = 0xFF000000u;
  header[27] = 0x1000 | (levels > 1 ? 0x400008 : 0);
  std::vector<unsigned char> out(128 + dataBytes, 0x5A);
  std::memcpy(out.data(), header.data(), 128);
  return out;
}

void textures() {
  put("dds_file", "dxt1.dds", dds(4, 4, 0x4, 0x31545844, 0, 1, 8));
  put("dds_file", "dxt5-mips.dds", dds(8, 8, 0x4, 0x35545844, 0, 4, 64 + 16 + 16 + 16));
  put("dds_file", "argb.dds", dds(4, 2, 0x41, 0, 32, 1, 32));
}

void texts() {
  put("settings_file", "settings.reg",
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Strevin\\Quorvane\\Wavenel]\n"
      "\"Screen\"=hex:00\n\"SwitchDelay\"=hex:12,00,00,00\n\"FlagSet\"=hex:02,00,00,00,fa,00,00,00,27,01,00,00\n"
      "\"InstallDir\"=\"/opt/wavenel \\\"x\\\"\\\\\"\n\n[HKEY_CURRENT_USER\\Software\\Other]\n\"A\"=hex:\n");
  put("settings_file", "empty.reg", "REGEDIT4\n");
  put("rtf_reader", "info.rtf",
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\deftab1440\\fi-1440\\li1440 {\\b Name:}\\tab Canada\\par "
      "{\\b Motto:}\\tab A mari\\par \\tab usque\\'e9 \\{x\\}\\par}");
  put("rtf_reader", "nested.rtf", "{\\rtf1{\\*\\generator x;}{{{\\b0 deep}}}\\u233?\\par}");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seeds OUT_DIR FLAGPOLE_X\n");
    return 2;
  }
  out = argv[1];
  pictures();
  archives();
  meshes(argv[2]);
  textures();
  texts();
  return 0;
}
