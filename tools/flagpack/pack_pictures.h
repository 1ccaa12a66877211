#pragma once
// Pictures the archive builder draws itself, as SVG: the folder icons (a
// globe turned to the folder's continent, which stands out in colour) and
// the two bonus pictures.

#include <filesystem>
#include <string>
#include <vector>

namespace wavenel::pack {

// The land outlines of world-countries' GeoJSON files, by region and country.
struct WorldMap {
  struct Country {
    std::string region;                                         // "Europe", "Antarctic", ...
    std::string code;                                           // alpha-3: "USA"
    std::vector<std::vector<std::pair<double, double>>> rings;  // (longitude, latitude) in degrees
  };
  std::vector<Country> countries;
};
// Reads data/<cca3>.geo.json of every country in countries.json.
WorldMap loadWorldMap(const std::filesystem::path& worldCountries);
// The GeoJSON files loadWorldMap reads.
std::vector<std::filesystem::path> worldMapFiles(const std::filesystem::path& worldCountries);

struct FolderPicture {
  std::string name;  // "All", "Americas", ... "Photos": images NAME.png and NAME16.png
  std::string svg;
};
// The folder icons.
std::vector<FolderPicture> folderPictures(const WorldMap& map);

}  // namespace wavenel::pack
