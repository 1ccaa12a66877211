// clothdump COLUMNS STEPS WX WY WZ [dropped]
// Resets the program's cloth for COLUMNS columns, runs STEPS steps under the
// wind (WX, WY, WZ) and prints every node as "i j x y z", columns outer.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "flag/cloth_simulation.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: clothdump COLUMNS STEPS WX WY WZ [dropped]\n");
  return 2;
}

bool parseInt(const char* text, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return end != text && *end == '\0';
}

bool parseDouble(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) return usage();
  long columns = 0, steps = 0;
  wavenel::Vec3d wind;
  if (!parseInt(argv[1], columns) || !parseInt(argv[2], steps) || !parseDouble(argv[3], wind.x) ||
      !parseDouble(argv[4], wind.y) || !parseDouble(argv[5], wind.z)) {
    return usage();
  }
  if (columns < 2 || columns > wavenel::kClothMaxColumns || steps < 0) {
    std::fprintf(stderr, "clothdump: COLUMNS must be 2 to %d and STEPS at least 0\n", wavenel::kClothMaxColumns);
    return 2;
  }
  if (argc == 7 && std::strcmp(argv[6], "dropped") != 0) return usage();

  auto cloth = std::make_unique<wavenel::ClothSimulation>();
  cloth->setColumns(static_cast<int>(columns));
  cloth->resetCloth();
  cloth->wind = wind;
  cloth->dropped = argc == 7;
  for (long s = 0; s < steps; ++s) cloth->stepCloth();

  for (int i = 0; i < cloth->columns; ++i) {
    for (int j = 0; j < wavenel::kClothRows; ++j) {
      wavenel::Vec3d p = cloth->position.at(wavenel::clothNode(i, j));
      std::printf("%d %d %.9g %.9g %.9g\n", i, j, p.x, p.y, p.z);
    }
  }
  return 0;
}
