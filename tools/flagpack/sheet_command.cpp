// flagpack sheet and flagpack extract: look at what an archive holds.
#include <cstdio>
#include <stdexcept>

#include "flagpack/commands.h"
#include "flagpack/pack_cache.h"
#include "flagpack/pack_raster.h"
#include "library/flag_archive.h"
#include "library/flag_catalog.h"

namespace wavenel::pack {
namespace {

Image iconOf(const char* name) {
  int index = findArchiveFile(name);
  if (index < 0) throw std::runtime_error(std::string("not in the archive: ") + name);
  std::optional<std::vector<unsigned char>> bytes = readArchiveFile(index);
  if (!bytes) throw std::runtime_error(std::string("not readable: ") + name);
  return decodePng(*bytes);
}

// Every flag's icon of the chosen size in catalogue order, then the folder
// icons, on a grey ground that shows transparent margins.
int sheet(const std::string& out, const std::string& archive, int size) {
  loadArchive(archive);
  std::vector<Image> icons;
  for (const CatalogRecord& r : catalog().records()) {
    if (isFolder(r.id)) continue;
    icons.push_back(iconOf(size == 16 ? r.smallIcon : r.largeIcon));
  }
  for (const CatalogRecord& r : catalog().records())
    if (isFolder(r.id)) icons.push_back(iconOf(size == 16 ? r.smallIcon : r.largeIcon));
  if (icons.empty()) throw std::runtime_error("no flags in " + archive);
  const int columns = 16, cell = size + 8;
  int rows = static_cast<int>((icons.size() + columns - 1) / columns);
  Image page{columns * cell, rows * cell,
             std::vector<std::uint8_t>(static_cast<std::size_t>(columns) * cell * rows * cell * 4, 0)};
  for (std::size_t i = 0; i < page.rgba.size(); i += 4)
    page.rgba[i] = page.rgba[i + 1] = page.rgba[i + 2] = 200, page.rgba[i + 3] = 255;
  for (std::size_t i = 0; i < icons.size(); ++i)
    blit(page, icons[i], static_cast<int>(i % columns) * cell + 4, static_cast<int>(i / columns) * cell + 4);
  writeBytesAtomically(out, encodePng(page));
  std::printf("flagpack: %zu icons on %s\n", icons.size(), out.c_str());
  return 0;
}

}  // namespace

int sheetCommand(const std::vector<std::string>& args) {
  if (args.size() < 2 || args.size() > 3) {
    std::fprintf(stderr, "usage: flagpack sheet OUT.png ARCHIVE [64|16]\n");
    return 2;
  }
  try {
    return sheet(args[0], args[1], args.size() == 3 ? std::stoi(args[2]) : 64);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "flagpack sheet: %s\n", e.what());
    return 1;
  }
}

int extractCommand(const std::vector<std::string>& args) {
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: flagpack extract ARCHIVE NAME OUT\n");
    return 2;
  }
  loadArchive(args[0]);
  int index = findArchiveFile(args[1]);
  std::optional<std::vector<unsigned char>> bytes;
  if (index >= 0) bytes = readArchiveFile(index);
  if (!bytes) {
    std::fprintf(stderr, "flagpack extract: %s is not in %s\n", args[1].c_str(), args[0].c_str());
    return 1;
  }
  writeBytesAtomically(args[2], *bytes);
  return 0;
}

}  // namespace wavenel::pack
