// The delivered archive's facts against the curated table they were built
// from, and the cross-check report the build writes beside the archive.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "delivered_archive_fixture.h"
#include "flagpack/pack_text.h"
#include "library/flag_archive.h"
#include "library/flag_catalog.h"
#include "library/library_fixture.h"
#include "library/texts.h"
#include "support/temp_dir.h"

namespace wavenel::test {
namespace {

namespace fs = std::filesystem;

const char* const kLabels[] = {"Name",   "Country",    "Capital",      "Flag Ratio", "Motto",   "Bird",
                               "Flower", "Nickname",   "Abbreviation", "Status",     "Founded", "Coordinates",
                               "Area",   "Local Name", "Currency",     "Language"};
// The one order in which every record shows its fields.
const char* const kOrder[] = {"Name",         "Country",     "Status", "Nickname", "Capital",    "Flag Ratio",
                              "Motto",        "Founded",     "Local Name", "Abbreviation", "Coordinates", "Area",
                              "Currency",     "Language",    "Bird",   "Flower"};

std::int32_t labelOf(const std::string& name) {
  for (int i = 0; i < 16; ++i)
    if (name == kLabels[i]) return 1000 + i;
  return 0;
}

// The tab-separated rows of a table, without comments and blank lines.
std::vector<std::vector<std::string>> rows(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::stringstream s(line);
    for (std::string cell; std::getline(s, cell, '\t');) cells.push_back(cell);
    out.push_back(cells);
  }
  return out;
}

std::vector<std::string> items(const std::string& list) {
  std::vector<std::string> out;
  for (std::size_t start = 0;;) {
    std::size_t comma = list.find(", ", start);
    out.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return out;
    start = comma + 2;
  }
}

class CuratedFactsTest : public DeliveredArchiveFixture {
 protected:
  void SetUp() override {
    DeliveredArchiveFixture::SetUp();
    for (const auto& row : rows(fs::path(WAVENEL_DATA_DIR) / "flags.tsv")) idOf[row[1]] = std::stoi(row[0]);
  }

  // The record's text of a field, or none.
  const char* field(const std::string& code, std::int32_t label) const {
    auto id = idOf.find(code);
    const CatalogRecord* r = id == idOf.end() ? nullptr : findRecord(id->second);
    if (!r) return nullptr;
    for (std::int32_t i = 0; i < r->pairCount; ++i)
      if (r->pairs[static_cast<std::size_t>(i)].label == label)
        return lookupWord(r->pairs[static_cast<std::size_t>(i)].text);
    return nullptr;
  }

  std::map<std::string, std::int32_t> idOf;
};

TEST_F(CuratedFactsTest, EveryCuratedFactHasItsSourceAndDateAndIsWhatTheArchiveShows) {
  const auto facts = rows(fs::path(WAVENEL_DATA_DIR) / "flag_facts.tsv");
  ASSERT_GT(facts.size(), 300u);
  for (const auto& row : facts) {
    ASSERT_EQ(row.size(), 5u) << row[0];
    const std::string where = row[0] + " " + row[1];
    EXPECT_FALSE(row[3].empty()) << where;
    EXPECT_EQ(row[4].size(), 10u) << where;
    EXPECT_LE(row[4], "2026-12-31") << where;
    ASSERT_TRUE(idOf.count(row[0])) << where;
    const std::int32_t label = labelOf(row[1]);
    ASSERT_NE(label, 0) << where;
    const char* shown = field(row[0], label);
    const std::string& text = row[2];
    if (text == "=") {
      EXPECT_TRUE(shown && *shown) << where << ": a confirmed value is shown";
    } else if (text.empty()) {
      EXPECT_EQ(shown, nullptr) << where << ": a wrong value with no replacement is left out";
    } else if (label == labelOf("Area")) {
      EXPECT_STREQ(shown, pack::areaText(text).c_str()) << where;
    } else if (label != labelOf("Coordinates")) {
      ASSERT_NE(shown, nullptr) << where;
      std::string expected = pack::toCp1252Lossy(text);
      std::vector<std::string> list = items(expected);
      if ((label == labelOf("Currency") || label == labelOf("Language")) && list.size() > 4)
        expected = list[0] + ", " + list[1] + ", " + list[2] + " and " + std::to_string(list.size() - 3) + " more";
      EXPECT_EQ(shown, expected) << where;
    }
  }
}

TEST_F(CuratedFactsTest, EveryRecordShowsItsFieldsInOneOrderWithShortLists) {
  for (const CatalogRecord& r : catalog().records()) {
    if (isFolder(r.id)) continue;
    std::ptrdiff_t last = -1;
    for (std::int32_t i = 0; i < r.pairCount; ++i) {
      const FieldPair& p = r.pairs[static_cast<std::size_t>(i)];
      const char* label = lookupWord(p.label);
      ASSERT_NE(label, nullptr);
      std::ptrdiff_t rank =
          std::find_if(std::begin(kOrder), std::end(kOrder), [&](const char* o) { return std::string(o) == label; }) -
          std::begin(kOrder);
      EXPECT_GT(rank, last) << r.id << " " << label;
      last = rank;
      if (std::string(label) == "Currency" || std::string(label) == "Language") {
        EXPECT_LE(items(lookupWord(p.text)).size(), 4u) << r.id << ": " << lookupWord(p.text);
      }
    }
  }
}

TEST_F(CuratedFactsTest, TheCrossCheckReportHasNoUnreviewedDisagreement) {
  std::ifstream in(WAVENEL_FACTS_REPORT);
  std::string header;
  ASSERT_TRUE(std::getline(in, header)) << WAVENEL_FACTS_REPORT;
  EXPECT_EQ(header, "code\tfield\tworld-countries\tcountries-list\tshown\tresolution");
  std::map<std::string, std::string> curated;
  for (const auto& row : rows(fs::path(WAVENEL_DATA_DIR) / "flag_facts.tsv")) curated[row[0] + " " + row[1]] = row[2];
  std::size_t listed = 0;
  for (std::string line; std::getline(in, line); ++listed) {
    std::vector<std::string> cells;
    std::stringstream s(line);
    for (std::string cell; std::getline(s, cell, '\t');) cells.push_back(cell);
    ASSERT_EQ(cells.size(), 6u) << line;
    const std::string where = cells[0] + " " + cells[1];
    ASSERT_TRUE(curated.count(where)) << line;
    EXPECT_EQ(cells[5], curated[where] == "=" ? "checked" : "corrected") << line;
    const char* shown = field(cells[0], labelOf(cells[1]));
    EXPECT_EQ(cells[4], shown ? pack::fromCp1252(shown) : "") << line;
  }
  EXPECT_GT(listed, 50u);
}

// The RGB pixels of a stored PNG, with its size.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  std::array<int, 3> at(double x, double y) const {
    std::size_t i = 3 * (static_cast<std::size_t>(y * height) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x * width));
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

Picture storedPicture(const std::string& name) {
  Picture p;
  std::optional<std::vector<unsigned char>> png = readArchiveFile(findArchiveFile(name.c_str()));
  if (!png) return p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png->data(), png->size())) return p;
  image.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return p;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  return p;
}

bool near(std::array<int, 3> a, std::array<int, 3> b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < 60;
}

// The 50 states and the District of Columbia: every fact a state record
// carries is a curated row with its source, checked on one day, and is what
// the record shows; the state flies in the Americas and in the folder of
// the states, which holds them alone, in the order of their names.
TEST_F(CuratedFactsTest, EveryStateShowsItsCuratedFactsAndFliesInTheAmericasAndTheStatesFolder) {
  std::map<std::string, std::map<std::string, std::vector<std::string>>> curated;
  for (const auto& row : rows(fs::path(WAVENEL_DATA_DIR) / "flag_facts.tsv")) curated[row[0]][row[1]] = row;
  std::vector<std::string> states;
  for (const auto& row : rows(fs::path(WAVENEL_DATA_DIR) / "flags.tsv"))
    if (row[1].starts_with("US-")) {
      states.push_back(row[1]);
      EXPECT_EQ(row[3], row[1] == "US-MS" || row[1] == "US-MN" || row[1] == "US-UT" ? "hand-made" : "region-flags")
          << row[1];
    }
  ASSERT_EQ(states.size(), 51u);
  const CatalogRecord* americas = findRecord(60008);
  CatalogRecord* folder = findRecord(60013);
  ASSERT_NE(americas, nullptr);
  ASSERT_NE(folder, nullptr);
  EXPECT_STREQ(recordTitle(*folder), "US States");
  std::vector<std::string> names;
  for (std::int32_t id : folder->members.ids) {
    auto code = std::find_if(idOf.begin(), idOf.end(), [&](const auto& entry) { return entry.second == id; });
    ASSERT_NE(code, idOf.end()) << id;
    ASSERT_TRUE(code->first.starts_with("US-")) << code->first;
    names.push_back(field(code->first, labelOf("Name")));
  }
  EXPECT_EQ(names.size(), 51u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << names.front() << " ... " << names.back();
  for (const std::string& code : states) {
    ASSERT_GE(idOf[code], 500) << code;
    ASSERT_LE(idOf[code], 550) << code;
    CatalogRecord* r = findRecord(idOf[code]);
    ASSERT_NE(r, nullptr) << code;
    const bool district = code == "US-DC";
    std::vector<std::string> labels = {"Name",    "Country",      "Status", "Capital", "Motto",
                                       "Founded", "Abbreviation", "Area",   "Bird",    "Flower"};
    if (!district) labels.push_back("Nickname");
    for (const std::string& label : labels) {
      const std::string where = code + " " + label;
      ASSERT_TRUE(curated[code].count(label)) << where << ": no curated row";
      const std::vector<std::string>& row = curated[code][label];
      EXPECT_FALSE(row[3].empty()) << where;
      EXPECT_EQ(row[4], "2026-12-19") << where;
      const char* shown = field(code, labelOf(label));
      ASSERT_NE(shown, nullptr) << where;
      EXPECT_EQ(shown, label == "Area" ? pack::areaText(row[2]) : pack::toCp1252Lossy(row[2])) << where;
    }
    EXPECT_EQ(field(code, labelOf("Abbreviation")), code.substr(3));
    double kilometres = 0, miles = 0;
    std::istringstream(curated[code]["Area"][2]) >> kilometres >> miles;
    EXPECT_NEAR(kilometres, miles * 2.589988, 2.6) << code << ": square kilometres and miles disagree";
    const int year = std::stoi(field(code, labelOf("Founded")));
    EXPECT_TRUE(year >= 1787 && year <= 1959) << code << " " << year;
    const std::string status = district ? "Federal district of the United States" : "State of the United States";
    EXPECT_STREQ(field(code, labelOf("Status")), status.c_str());
    EXPECT_EQ(recordTitle(*r), std::string(field(code, labelOf("Name"))) + " (" + status + ")");
    EXPECT_EQ(std::count(americas->members.ids.begin(), americas->members.ids.end(), r->id), 1) << code;
    EXPECT_EQ(std::count(folder->members.ids.begin(), folder->members.ids.end(), r->id), 1) << code;
    EXPECT_LT(std::strlen(recordInformation(*r)), 1000u) << code;
  }
}

// The three states whose flags changed since the package was made fly
// their new flags, drawn after the laws that describe them.
TEST_F(CuratedFactsTest, TheNewStateFlagsShowTheirLawsColoursWhereTheyStand) {
  struct Spot {
    double x, y;
    std::array<int, 3> colour;
  };
  struct Case {
    const char* code;
    const char* image;
    std::vector<Spot> spots;
  };
  const std::array<int, 3> white{255, 255, 255};
  const Case cases[] = {
      // Red bars at hoist and fly, gold bars, a blue panel; the magnolia white in its centre.
      {"US-MS",
       "USA-MS-State.png",
       {{0.1, 0.5, {186, 12, 47}}, {0.95, 0.1, {186, 12, 47}}, {0.229, 0.5, {214, 154, 45}},
        {0.5, 0.1, {4, 30, 66}}, {0.43, 0.5, white}}},
      // A night blue shape of the state at the hoist with the white star; lake blue beyond.
      {"US-MN",
       "USA-MN-State.png",
       {{0.05, 0.95, {0, 45, 93}}, {0.168, 0.417, white}, {0.8, 0.5, {82, 201, 232}}, {0.33, 0.6, {82, 201, 232}}}},
      // Blue sky, white mountains, red canyons; the gold hive in a blue hexagon.
      {"US-UT",
       "USA-UT-State.png",
       {{0.5, 0.05, {11, 36, 68}}, {0.05, 0.52, white}, {0.5, 0.95, {184, 54, 46}}, {0.5, 0.42, {251, 178, 23}},
        {0.5, 0.61, white}, {0.4, 0.5, {11, 36, 68}}}},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(field(c.code, labelOf("Flag Ratio")), "3:5") << c.code;
    Picture p = storedPicture(c.image);
    ASSERT_EQ(p.width, 1024) << c.image;
    ASSERT_EQ(p.height, 614) << c.image;
    for (const Spot& s : c.spots) {
      std::array<int, 3> seen = p.at(s.x, s.y);
      EXPECT_TRUE(near(seen, s.colour)) << c.image << " at " << s.x << "," << s.y << ": " << seen[0] << " " << seen[1]
                                        << " " << seen[2];
    }
  }
}

// A table that leaves a disagreement out gets it listed as unreviewed, and
// the build says so.
TEST(CuratedFactsBuildTest, ADisagreementWithoutACuratedRowIsReportedUnreviewed) {
  TempDir dir;
  fs::create_directories(dir / "data");
  writeFile(dir / "data/flags.tsv", std::string("250\tCA\tCAN-National\tsvg-country-flags\n"
                                                "40\tBG\tBGR-National\tsvg-country-flags\n"
                                                "237\tTV\tTUV-National\tregion-flags\n"));
  writeFile(dir / "data/flag_facts.tsv",
            std::string("TV\tCurrency\tAustralian dollar (AUD)\tCIA World Factbook\t2026-12-19\n"));
  fs::copy(WAVENEL_FLAG_CACHE, dir / "cache", fs::copy_options::recursive);
  std::string output = run(std::string("LSAN_OPTIONS=suppressions=") + WAVENEL_LSAN_SUPPRESSIONS +
                           ":print_suppressions=0 " + WAVENEL_FLAGPACK + " build --data \"" + (dir / "data").string() +
                           "\" --modules \"" + WAVENEL_DATA_DIR + "/node_modules\" --out \"" +
                           (dir / "small.archive").string() + "\" --cache \"" + (dir / "cache").string() + "\"");
  ASSERT_EQ(output.find("[failed]"), std::string::npos) << output;
  EXPECT_NE(output.find("unreviewed: BG Currency"), std::string::npos) << output;
  std::vector<unsigned char> bytes = readFile(dir / "facts-report.tsv");
  std::string report(bytes.begin(), bytes.end());
  EXPECT_NE(report.find("BG\tCurrency\tBGN\tEUR\tBulgarian lev (BGN)\tunreviewed\n"), std::string::npos) << report;
  EXPECT_NE(report.find("TV\tCurrency\tAUD, TVD\tAUD\tAustralian dollar (AUD)\tcorrected\n"), std::string::npos)
      << report;
  EXPECT_EQ(report.find("CA\t"), std::string::npos) << report;
}

}  // namespace
}  // namespace wavenel::test
