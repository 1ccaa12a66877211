#include "flagpack/pack_pictures.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>
#include <stdexcept>

#include "flagpack/drawn_pictures.h"

namespace wavenel::pack {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;
using Ring = std::vector<std::pair<double, double>>;

Json readJson(const fs::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path.string() + ": cannot be read");
  return Json::parse(in);
}

void addRings(const Json& polygon, std::vector<Ring>& rings) {
  for (const Json& ring : polygon) {
    Ring out;
    for (const Json& point : ring) out.emplace_back(point[0].get<double>(), point[1].get<double>());
    rings.push_back(std::move(out));
  }
}

std::vector<Ring> readRings(const fs::path& path) {
  std::vector<Ring> rings;
  Json file = readJson(path);
  if (!file.contains("features")) return rings;
  for (const Json& feature : file["features"]) {
    if (!feature.contains("geometry") || feature["geometry"].is_null()) continue;
    const Json& g = feature["geometry"];
    std::string type = g.value("type", "");
    if (type == "Polygon") addRings(g["coordinates"], rings);
    if (type == "MultiPolygon")
      for (const Json& polygon : g["coordinates"]) addRings(polygon, rings);
  }
  return rings;
}

fs::path geoFile(const fs::path& root, const Json& country) {
  std::string code = country.value("cca3", "");
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return root / "data" / (code + ".geo.json");
}

// The globe is drawn in a 256-unit square: centre (128, 128), radius 116.
constexpr double kCentre = 128, kRadius = 116;

struct View {
  double longitude, latitude;  // degrees at the centre of the disc
  double zoom;                 // 1 shows a whole hemisphere
};

// Orthographic projection: x = cos φ sin(λ−λ0), y = cos φ0 sin φ − sin φ0 cos φ cos(λ−λ0);
// a point on the far side (cos c < 0) is pushed out to the rim.
std::pair<double, double> project(const View& v, double lon, double lat) {
  const double rad = std::numbers::pi / 180;
  double l = (lon - v.longitude) * rad, p = lat * rad, p0 = v.latitude * rad;
  double x = std::cos(p) * std::sin(l);
  double y = std::cos(p0) * std::sin(p) - std::sin(p0) * std::cos(p) * std::cos(l);
  double cosc = std::sin(p0) * std::sin(p) + std::cos(p0) * std::cos(p) * std::cos(l);
  if (cosc < 0) {
    double len = std::hypot(x, y);
    if (len > 0) x /= len, y /= len;
  }
  return {kCentre + kRadius * v.zoom * x, kCentre - kRadius * v.zoom * y};
}

std::string ringPath(const View& v, const Ring& ring) {
  std::string out;
  double lastX = 1e9, lastY = 1e9;
  char buffer[48];
  for (auto [lon, lat] : ring) {
    auto [x, y] = project(v, lon, lat);
    // Points closer than half a unit add nothing at icon sizes.
    if (std::hypot(x - lastX, y - lastY) < 0.5) continue;
    std::snprintf(buffer, sizeof buffer, "%c%.1f %.1f", out.empty() ? 'M' : 'L', x, y);
    out += buffer;
    lastX = x, lastY = y;
  }
  return out.size() > 20 ? out + "Z" : "";
}

std::string landPaths(const WorldMap& map, const View& v, const std::string& region, bool matching) {
  std::string d;
  for (const WorldMap::Country& c : map.countries) {
    bool inRegion = region.empty() || c.region == region || c.code == region;
    if (inRegion != matching) continue;
    for (const Ring& ring : c.rings) d += ringPath(v, ring);
  }
  return d;
}

const char* kGlobeDefs = R"svg(<defs>
<radialGradient id="sea" cx="0.38" cy="0.34" r="0.75">
<stop offset="0" stop-color="#7cc4f4"/><stop offset="0.7" stop-color="#2b7bc8"/><stop offset="1" stop-color="#15477f"/>
</radialGradient>
<radialGradient id="shine" cx="0.35" cy="0.28" r="0.45">
<stop offset="0" stop-color="#ffffff" stop-opacity="0.55"/><stop offset="1" stop-color="#ffffff" stop-opacity="0"/>
</radialGradient>
<clipPath id="disc"><circle cx="128" cy="128" r="116"/></clipPath>
</defs>
)svg";

// A globe turned to `view`; the region's (or one country's) land in green,
// the rest pale.
std::string globe(const WorldMap& map, const View& view, const std::string& region, const std::string& extra = "") {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
  svg += kGlobeDefs;
  svg += "<circle cx=\"128\" cy=\"128\" r=\"116\" fill=\"url(#sea)\"/>\n<g clip-path=\"url(#disc)\">\n";
  if (!region.empty())
    svg += "<path fill=\"#d8e4d0\" fill-opacity=\"0.75\" d=\"" + landPaths(map, view, region, false) + "\"/>\n";
  svg += "<path fill=\"#3fa34d\" stroke=\"#1f6b2a\" stroke-width=\"1.5\" stroke-linejoin=\"round\" d=\"" +
         landPaths(map, view, region, true) + "\"/>\n</g>\n";
  svg += "<circle cx=\"128\" cy=\"128\" r=\"116\" fill=\"url(#shine)\"/>\n";
  svg += "<circle cx=\"128\" cy=\"128\" r=\"116\" fill=\"none\" stroke=\"#0d2f57\" stroke-width=\"6\"/>\n";
  return svg + extra + "</svg>\n";
}


const char* kPhotos = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
<stop offset="0" stop-color="#5fb4f0"/><stop offset="1" stop-color="#cfeaff"/></linearGradient></defs>
<g transform="rotate(-8 128 128)">
<rect x="22" y="40" width="212" height="176" rx="10" fill="#fbfbf7" stroke="#5a5a5a" stroke-width="5"/>
<rect x="42" y="58" width="172" height="122" fill="url(#sky)"/>
<circle cx="172" cy="90" r="16" fill="#ffd23f"/>
<path d="M42 180 L92 112 L128 150 L158 124 L214 180 Z" fill="#3d8f46"/>
<path d="M42 180 L92 112 L110 136 L78 180 Z" fill="#2c6e35"/>
</g>
</svg>
)svg";

}  // namespace

std::vector<fs::path> worldMapFiles(const fs::path& root) {
  std::vector<fs::path> files;
  for (const Json& c : readJson(root / "countries.json")) files.push_back(geoFile(root, c));
  return files;
}

WorldMap loadWorldMap(const fs::path& root) {
  WorldMap map;
  for (const Json& c : readJson(root / "countries.json")) {
    fs::path file = geoFile(root, c);
    if (!fs::exists(file)) continue;  // a few tiny territories have no outline
    map.countries.push_back({c.value("region", ""), c.value("cca3", ""), readRings(file)});
  }
  return map;
}

std::vector<FolderPicture> folderPictures(const WorldMap& map) {
  std::string bonusStar =
      "<path fill=\"#ffcc1f\" stroke=\"#a86b00\" stroke-width=\"5\" stroke-linejoin=\"round\" d=\"" +
      starPath(176, 80, 66, 27) + "\"/>\n";
  return {
      {"All", globe(map, {15, 25, 1.0}, "")},
      {"Bonus", globe(map, {0, -90, 1.4}, "Antarctic", bonusStar)},
      {"Americas", globe(map, {-80, 8, 1.0}, "Americas")},
      {"Asia", globe(map, {92, 32, 1.05}, "Asia")},
      {"Africa", globe(map, {18, 2, 1.25}, "Africa")},
      {"Europe", globe(map, {14, 53, 2.3}, "Europe")},
      {"Oceania", globe(map, {155, -18, 1.45}, "Oceania")},
      {"States", globe(map, {-112, 44, 1.05}, "USA")},
      {"Photos", kPhotos},
  };
}


}  // namespace wavenel::pack
