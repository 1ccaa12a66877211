#include "flagpack/pack_crosscheck.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "flagpack/pack_text.h"

namespace wavenel::pack {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

Json readJson(const fs::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path.string() + ": cannot be read (run scripts/setup to install the flag data)");
  return Json::parse(in);
}

// Letters and digits only, without marks or letter case and without a part
// in brackets, so that spellings of one name ("Bogotá", "Bogota") agree.
std::string key(const std::string& utf8) {
  std::string plain = toCp1252Lossy(utf8), out;
  int depth = 0;
  for (char ch : plain) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '(') ++depth;
    if (c == ')') depth = std::max(0, depth - 1);
    if (depth) continue;
    static const std::string accented = "\xC0\xC1\xC2\xC3\xC4\xC5\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD1\xD2\xD3\xD4\xD5\xD6\xD9\xDA\xDB\xDC\xDD"
                                        "\xE0\xE1\xE2\xE3\xE4\xE5\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF\xF1\xF2\xF3\xF4\xF5\xF6\xF9\xFA\xFB\xFC\xFD";
    static const std::string base = "AAAAAACEEEEIIIINOOOOOUUUUYaaaaaaceeeeiiiinooooouuuuy";
    if (std::size_t at = accented.find(ch); at != std::string::npos) c = static_cast<unsigned char>(base[at]);
    if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
  }
  return out;
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

std::set<std::string> keys(const std::vector<std::string>& parts) {
  std::set<std::string> out;
  for (const std::string& p : parts) out.insert(key(p));
  return out;
}

// One compared field: both sources' values as lists.
struct Compared {
  std::int32_t label;
  std::vector<std::string> first, second;
};

std::vector<std::string> strings(const Json& list) {
  std::vector<std::string> out;
  if (list.is_array())
    for (const Json& s : list) out.push_back(s.get<std::string>());
  else if (list.is_string())
    out.push_back(list.get<std::string>());
  std::erase(out, std::string());  // no capital is given as an empty text
  return out;
}

std::vector<Compared> compared(const Json& a, const Json& b, const Json& languageNames) {
  std::vector<std::string> currencies, languages, otherLanguages;
  if (a.contains("currencies"))
    for (const auto& [code, c] : a["currencies"].items()) currencies.push_back(code);
  if (a.contains("languages"))
    for (const auto& [code, name] : a["languages"].items()) languages.push_back(name.get<std::string>());
  for (const std::string& code : strings(b.value("languages", Json::array())))
    otherLanguages.push_back(languageNames.contains(code) ? languageNames[code].value("name", code) : code);
  return {
      {kName, {a["name"].value("common", "")}, {b.value("name", "")}},
      {kCapital, strings(a.value("capital", Json::array())), strings(b.value("capital", ""))},
      {kCurrency, currencies, strings(b.value("currency", Json::array()))},
      {kLanguage, languages, otherLanguages},
  };
}

const std::string* shownText(const FlagSource& f, std::int32_t label) {
  for (const Field& field : f.fields)
    if (field.label == label) return &field.text;
  return nullptr;
}

}  // namespace

std::vector<Disagreement> crossCheck(const SourcePaths& paths, const std::vector<FlagSource>& flags) {
  Json first = readJson(paths.modules / "world-countries" / "countries.json");
  Json second = readJson(paths.modules / "countries-list" / "countries.min.json");
  Json languageNames = readJson(paths.modules / "countries-list" / "languages.all.min.json");
  std::map<std::string, const Json*> byCode;
  for (const Json& c : first) byCode[c.value("cca2", "")] = &c;

  std::vector<Disagreement> out;
  for (const FlagSource& f : flags) {
    auto a = byCode.find(f.code);
    if (a == byCode.end() || !second.contains(f.code)) continue;
    for (const Compared& c : compared(*a->second, second[f.code], languageNames)) {
      if (keys(c.first) == keys(c.second)) continue;
      auto curated = f.curated.find(c.label);
      const std::string* shown = shownText(f, c.label);
      out.push_back({f.code, kLabelTexts[c.label - kName], join(c.first), join(c.second),
                     shown ? fromCp1252(*shown) : "",
                     curated == f.curated.end() ? "unreviewed" : curated->second ? "corrected" : "checked"});
    }
  }
  return out;
}

std::string reportText(const std::vector<Disagreement>& list) {
  std::string text = "code\tfield\tworld-countries\tcountries-list\tshown\tresolution\n";
  for (const Disagreement& d : list)
    text += d.code + "\t" + d.field + "\t" + d.first + "\t" + d.second + "\t" + d.shown + "\t" + d.resolution + "\n";
  return text;
}

}  // namespace wavenel::pack
