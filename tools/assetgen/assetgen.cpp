// assetgen: makes the scene's pictures, textures and the flagpole mesh.
//
//   assetgen OUTDIR                     writes every asset into OUTDIR
//   assetgen --preview ASSETDIR OUTDIR  writes PNG views of the DDS files of
//                                       ASSETDIR (each level, over the sky
//                                       and over a checkerboard) into OUTDIR
//
// Every asset comes from fixed seeds, so two runs write the same bytes.

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <string>
#include <vector>

#include "assetgen/assets.h"
#include "assetgen/image_io.h"
#include "assetgen/preview_scene.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

constexpr int kThemeIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

void writeText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void generate(const fs::path& dir) {
  fs::create_directories(dir);
  std::vector<std::function<void()>> jobs;
  for (int i = 0; i < 6; ++i)
    jobs.push_back([dir, i] {
      writeDds(dir / ("CLOUD" + std::to_string(i) + ".DDS"), makeCloud(i), DdsKind::Dxt3);
    });
  jobs.push_back([dir] { writeDds(dir / "FLAGPOLE.DDS", makePoleTexture(), DdsKind::Dxt3); });
  jobs.push_back([dir] { writeText(dir / "flagpole.x", makePoleMesh()); });
  jobs.push_back([dir] { writePng(dir / "Clouds_BG.png", makeSky(1024, 768), PngKind::Rgb); });
  jobs.push_back([dir] { writePng(dir / "Spectrum.png", makeSpectrum(256), PngKind::Rgb); });
  jobs.push_back([dir] { writePng(dir / "PROPICONS.PNG", makeScenePicture(152, 112), PngKind::Palette); });
  jobs.push_back([dir] { writePng(dir / "icon100.png", makeProgramIcon(64), PngKind::Rgba); });
  jobs.push_back([dir] { writePng(dir / "icon102.png", makeArrowIcon('<', 32), PngKind::Rgba); });
  jobs.push_back([dir] { writePng(dir / "icon103.png", makeArrowIcon('V', 32), PngKind::Rgba); });
  jobs.push_back([dir] { writePng(dir / "dialog_background.png", makeDialogBackground(640, 480), PngKind::Rgb); });
  // The desktop's icon theme, each size drawn at that size rather than scaled.
  for (int size : kThemeIconSizes)
    jobs.push_back([dir, size] {
      writePng(dir / ("wavenel-" + std::to_string(size) + ".png"), makeProgramIcon(size), PngKind::Rgba);
    });
  std::vector<std::future<void>> running;
  for (auto& job : jobs) running.push_back(std::async(std::launch::async, job));
  for (auto& r : running) r.get();  // rethrows the first failure
}

// Each level side by side, over the sky and below that over a checkerboard.
Canvas previewSheet(const std::vector<Canvas>& levels) {
  int width = 0;
  for (const Canvas& l : levels) width += l.width + 4;
  int h = levels.front().height;
  Canvas sheet(width, 2 * h + 4, hex(0x808080));
  Canvas sky = makeSky(width, h);
  int x0 = 0;
  for (const Canvas& l : levels) {
    for (int y = 0; y < l.height; ++y)
      for (int x = 0; x < l.width; ++x) {
        Rgba top = sky.at(x0 + x, y);
        blendOver(top, l.at(x, y), 1);
        Rgba bottom = ((x / 8 + y / 8) % 2) ? hex(0xFFFFFF) : hex(0xB0B0B0);
        blendOver(bottom, l.at(x, y), 1);
        sheet.at(x0 + x, y) = top;
        sheet.at(x0 + x, h + 4 + y) = bottom;
      }
    x0 += l.width + 4;
  }
  return sheet;
}

// The six clouds' top levels over the sky, three by two.
Canvas cloudSheet(const fs::path& assets) {
  Canvas sheet = makeSky(768, 512);
  for (int i = 0; i < 6; ++i) {
    Canvas cloud = readDds(assets / ("CLOUD" + std::to_string(i) + ".DDS")).front();
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) blendOver(sheet.at(i % 3 * 256 + x, i / 3 * 256 + y), cloud.at(x, y), 1);
  }
  return sheet;
}

// The small pictures enlarged four times (nearest texel), over grey and white.
Canvas smallSheet() {
  std::vector<Canvas> pictures{makeProgramIcon(64), makeArrowIcon('<', 32), makeArrowIcon('V', 32),
                               makeScenePicture(152, 112)};
  constexpr int kZoom = 4;
  Canvas sheet(kZoom * (64 + 32 + 32 + 152) + 40, kZoom * 112 * 2 + 8, hex(0x909090));
  int x0 = 0;
  for (const Canvas& p : pictures) {
    for (int y = 0; y < p.height * kZoom; ++y)
      for (int x = 0; x < p.width * kZoom; ++x) {
        blendOver(sheet.at(x0 + x, y), p.at(x / kZoom, y / kZoom), 1);
        Rgba& lower = sheet.at(x0 + x, kZoom * 112 + 8 + y);
        lower = hex(0xFFFFFF);
        blendOver(lower, p.at(x / kZoom, y / kZoom), 1);
      }
    x0 += p.width * kZoom + 10;
  }
  return sheet;
}

void preview(const fs::path& assets, const fs::path& out) {
  fs::create_directories(out);
  for (const auto& entry : fs::directory_iterator(assets)) {
    if (entry.path().extension() != ".DDS") continue;
    fs::path target = out / (entry.path().stem().string() + ".png");
    writePng(target, previewSheet(readDds(entry.path())), PngKind::Rgb);
    std::cout << target.string() << "\n";
  }
  writePng(out / "clouds.png", cloudSheet(assets), PngKind::Rgb);
  writePng(out / "small.png", smallSheet(), PngKind::Rgb);
  previewScene(assets, out);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--preview") {
      preview(args[1], args[2]);
    } else if (args.size() == 1 && args[0][0] != '-') {
      generate(args[0]);
    } else {
      std::cerr << "usage: assetgen OUTDIR | assetgen --preview ASSETDIR OUTDIR\n";
      return 2;
    }
  } catch (const std::exception& e) {
    std::cerr << "assetgen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
