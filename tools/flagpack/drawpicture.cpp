// Writes one of the drawn pictures as a PNG, for the program's own
// resources (which the archive builder itself links, so it cannot make them).
//   drawpicture CODE LONG_SIDE OUT.png
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>

#include "flagpack/drawn_pictures.h"
#include "flagpack/pack_raster.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: drawpicture CODE LONG_SIDE OUT.png\n");
    return 2;
  }
  try {
    using namespace wavenel::pack;
    const std::string svg = drawnPicture(argv[1]);
    int width = 0, height = 0;
    fitSize(svgSize(svg), std::atoi(argv[2]), width, height);
    const Bytes png = encodePng(renderSvg(svg, width, height));
    std::ofstream out(argv[3], std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "drawpicture: %s\n", e.what());
    return 1;
  }
  return 0;
}
