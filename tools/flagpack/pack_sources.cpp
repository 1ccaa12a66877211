#include "flagpack/pack_sources.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

#include "flagpack/pack_text.h"

namespace wavenel::pack {

const char* const kLabelTexts[16] = {"Name",   "Country",    "Capital",      "Flag Ratio", "Motto",   "Bird",
                                     "Flower", "Nickname",   "Abbreviation", "Status",     "Founded", "Coordinates",
                                     "Area",   "Local Name", "Currency",     "Language"};

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Rows of a tab-separated table; blank lines and lines starting with '#' are skipped.
struct Row {
  int line = 0;
  std::vector<std::string> cells;
};

std::vector<Row> readTable(const fs::path& path, std::size_t columns) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path.string() + ": cannot be read");
  std::vector<Row> rows;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    if (text.empty() || text[0] == '#') continue;
    Row row{line, {}};
    std::stringstream cells(text);
    for (std::string cell; std::getline(cells, cell, '\t');) row.cells.push_back(cell);
    if (row.cells.size() != columns)
      throw std::runtime_error(path.string() + ":" + std::to_string(line) + ": expected " + std::to_string(columns) +
                               " tab-separated columns");
    rows.push_back(std::move(row));
  }
  return rows;
}

// A member of an object, or an empty value when it has none.
const Json& member(const Json& object, const char* key) {
  static const Json none;
  auto it = object.find(key);
  return it == object.end() ? none : *it;
}

std::int32_t labelOf(const std::string& name) {
  for (int i = 0; i < 16; ++i)
    if (name == kLabelTexts[i]) return kName + i;
  return 0;
}

// Archive texts end up inside RTF, where these characters would be read as markup.
std::string clean(std::string text) {
  std::erase_if(text, [](char c) { return c == '\\' || c == '{' || c == '}'; });
  // Blanks at either end (the country data has some) would show in the texts.
  const std::size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

std::int32_t folderOfRegion(const std::string& region) {
  static const std::map<std::string, std::int32_t> folders = {{"Americas", kAmericas}, {"Asia", kAsia},
                                                              {"Africa", kAfrica},     {"Europe", kEurope},
                                                              {"Oceania", kOceania},   {"Antarctic", kBonus}};
  auto it = folders.find(region);
  if (it == folders.end()) throw std::runtime_error("unknown region " + region);
  return it->second;
}

// Up to three names in the country's own languages that fit code page 1252
// and differ from the English official name.
std::string localNames(const Json& country, const std::string& official) {
  std::vector<std::string> names;
  if (!country["name"].contains("native")) return {};
  for (const auto& [language, name] : country["name"]["native"].items()) {
    if (language == "eng") continue;
    std::optional<std::string> text = toCp1252(name.value("official", ""));
    if (text) *text = clean(*text);
    if (text && !text->empty() && *text != official && std::find(names.begin(), names.end(), *text) == names.end() &&
        names.size() < 3)
      names.push_back(*text);
  }
  return join(names);
}

std::vector<Field> countryFields(const Json& c) {
  std::vector<Field> fields;
  auto add = [&](std::int32_t label, const std::string& text) {
    if (!text.empty()) fields.push_back({label, clean(text)});
  };
  std::string official = toCp1252Lossy(c["name"].value("official", ""));
  add(kName, toCp1252Lossy(c["name"].value("common", "")));
  add(kCountry, official);
  std::vector<std::string> capitals;
  for (const Json& cap : member(c, "capital")) capitals.push_back(toCp1252Lossy(cap.get<std::string>()));
  add(kCapital, join(capitals));
  add(kLocalName, localNames(c, official));
  add(kAbbreviation, c.value("cca3", ""));
  const Json& latlng = member(c, "latlng");
  if (latlng.size() == 2) add(kCoordinates, formatCoordinates(latlng[0].get<double>(), latlng[1].get<double>()));
  if (double area = c.value("area", 0.0); area > 0) add(kArea, formatArea(area));
  std::vector<std::string> currencies, languages;
  for (const auto& [code, currency] : member(c, "currencies").items())
    currencies.push_back(toCp1252Lossy(currency.value("name", "")) + " (" + code + ")");
  for (const auto& [code, language] : member(c, "languages").items())
    languages.push_back(toCp1252Lossy(language.get<std::string>()));
  add(kCurrency, join(currencies));
  add(kLanguage, join(languages));
  return fields;
}

// A hand-written value: coordinates and areas are given as plain numbers.
std::string factText(std::int32_t label, const std::string& text) {
  if (label == kCoordinates) {
    double latD = 0, latM = 0, lonD = 0, lonM = 0;
    std::istringstream(text) >> latD >> latM >> lonD >> lonM;
    auto degrees = [](double d, double m) { return d < 0 ? d - m / 60 : d + m / 60; };
    return formatCoordinates(degrees(latD, latM), degrees(lonD, lonM));
  }
  if (label == kArea) return areaText(text);
  return clean(toCp1252Lossy(text));
}

// Display order of the fields.
constexpr std::int32_t kOrder[] = {kName,     kCountry,  kStatus,    kNickname,     kCapital,     kFlagRatio,
                                   kMotto,    kFounded,  kLocalName, kAbbreviation, kCoordinates, kArea,
                                   kCurrency, kLanguage, kBird,      kFlower};

void setField(std::vector<Field>& fields, std::int32_t label, std::string text) {
  for (Field& f : fields)
    if (f.label == label) {
      f.text = std::move(text);
      return;
    }
  fields.push_back({label, std::move(text)});
}

void sortFields(std::vector<Field>& fields) {
  auto rank = [](std::int32_t label) {
    return std::find(std::begin(kOrder), std::end(kOrder), label) - std::begin(kOrder);
  };
  std::stable_sort(fields.begin(), fields.end(),
                   [&](const Field& a, const Field& b) { return rank(a.label) < rank(b.label); });
}

fs::path artPath(const SourcePaths& paths, const std::string& art, const std::string& code, const Row& row) {
  std::string lower = code;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (art == "svg-country-flags") return paths.modules / "svg-country-flags" / "svg" / (lower + ".svg");
  if (art == "region-flags") return paths.modules / "region-flags" / "svg" / (code + ".svg");
  if (art == "hand-made") return paths.data / "flags" / (code + ".svg");
  if (art == "drawn") return {};
  throw std::runtime_error("flags.tsv:" + std::to_string(row.line) + ": unknown artwork source " + art);
}

std::int32_t folderOf(const std::string& code, const Json* country) {
  if (country) return folderOfRegion(country->value("region", ""));
  if (code.starts_with("GB-")) return kEurope;
  if (code.starts_with("US-")) return kAmericas;  // the states and the federal district
  return kBonus;  // EU, UN and the bonus pictures
}

Json readCountries(const fs::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path.string() + ": cannot be read (run scripts/setup to install the flag data)");
  return Json::parse(in);
}

bool isDate(const std::string& text) {
  return text.size() == 10 && text[4] == '-' && text[7] == '-' &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '-'; });
}

// One row of the curated table: a new value, "=" for a package value that
// was checked and stands, or an empty text for a field that is wrong and
// has no right value to take its place.
void applyFact(const Row& row, const std::map<std::string, std::size_t>& index, std::vector<FlagSource>& flags) {
  auto fault = [&](const std::string& what) {
    return std::runtime_error("flag_facts.tsv:" + std::to_string(row.line) + ": " + what);
  };
  auto it = index.find(row.cells[0]);
  std::int32_t label = labelOf(row.cells[1]);
  if (it == index.end() || label == 0) throw fault("unknown code or field");
  if (row.cells[3].empty() || !isDate(row.cells[4])) throw fault("a fact needs its source and the date it was checked");
  FlagSource& f = flags[it->second];
  if (f.curated.count(label)) throw fault("the field is given twice");
  const std::string& text = row.cells[2];
  auto has = std::find_if(f.fields.begin(), f.fields.end(), [&](const Field& x) { return x.label == label; });
  if (text == "=") {
    if (has == f.fields.end()) throw fault("\"=\" confirms a value the package does not give");
    f.curated[label] = false;
    return;
  }
  if (text.empty())
    std::erase_if(f.fields, [&](const Field& x) { return x.label == label; });
  else
    setField(f.fields, label, factText(label, text));
  f.curated[label] = true;
}

}  // namespace

std::string shortList(const std::string& list) {
  std::vector<std::string> items;
  for (std::size_t start = 0;;) {
    std::size_t comma = list.find(", ", start);
    items.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 2;
  }
  if (items.size() <= 4) return list;
  return items[0] + ", " + items[1] + ", " + items[2] + " and " + std::to_string(items.size() - 3) + " more";
}

std::vector<fs::path> sourceFiles(const SourcePaths& paths) {
  return {paths.data / "flags.tsv", paths.data / "flag_facts.tsv", paths.data / "package-lock.json",
          paths.modules / "world-countries" / "countries.json",
          paths.modules / "countries-list" / "countries.min.json",
          paths.modules / "countries-list" / "languages.all.min.json"};
}

std::vector<FlagSource> loadSources(const SourcePaths& paths) {
  Json countries = readCountries(paths.modules / "world-countries" / "countries.json");
  std::map<std::string, const Json*> byCode;
  for (const Json& c : countries) byCode[c.value("cca2", "")] = &c;

  std::vector<FlagSource> flags;
  std::map<std::string, std::size_t> index;
  std::set<std::int32_t> ids;
  for (const Row& row : readTable(paths.data / "flags.tsv", 4)) {
    FlagSource f;
    f.id = std::stoi(row.cells[0]);
    f.code = row.cells[1];
    f.stem = row.cells[2];
    f.art = row.cells[3];
    if (f.id <= 0 || f.id >= 1000 || !ids.insert(f.id).second || index.count(f.code))
      throw std::runtime_error("flags.tsv:" + std::to_string(row.line) + ": id or code out of range or used twice");
    f.svgPath = artPath(paths, f.art, f.code, row);
    auto country = byCode.find(f.code);
    const Json* c = country == byCode.end() ? nullptr : country->second;
    f.folder = folderOf(f.code, c);
    if (f.code.starts_with("US-")) f.group = kUsStates;
    if (c) f.fields = countryFields(*c);
    if (c)
      for (const auto& [language, name] : member(*c, "translations").items())
        if (name.is_object() && name.contains("common")) f.names[language] = name["common"].get<std::string>();
    index[f.code] = flags.size();
    flags.push_back(std::move(f));
  }
  for (const Row& row : readTable(paths.data / "flag_facts.tsv", 5)) applyFact(row, index, flags);
  for (FlagSource& f : flags) {
    for (Field& field : f.fields)
      if (field.label == kCurrency || field.label == kLanguage) field.text = shortList(field.text);
    sortFields(f.fields);
    if (f.fields.empty() || f.fields.front().label != kName)
      throw std::runtime_error("flag " + f.code + " has no name");
  }
  std::sort(flags.begin(), flags.end(), [](const FlagSource& a, const FlagSource& b) { return a.id < b.id; });
  return flags;
}

}  // namespace wavenel::pack
