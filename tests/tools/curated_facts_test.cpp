// The delivered archive's facts against the curated table they were built
// from, and the cross-check report the build writes beside the archive.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "flagpack/pack_text.h"
#include "library/flag_archive.h"
#include "library/flag_catalog.h"
#include "library/library_fixture.h"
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

std::string run(const std::string& command) {
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  std::string output;
  if (!pipe) return output;
  std::array<char, 4096> buffer;
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) output.append(buffer.data(), n);
  int status = pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) output += "\n[failed]";
  return output;
}

class CuratedFactsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetLibrary();
    loadArchive(WAVENEL_FLAG_ARCHIVE);
    for (const auto& row : rows(fs::path(WAVENEL_DATA_DIR) / "flags.tsv")) idOf[row[1]] = std::stoi(row[0]);
  }
  void TearDown() override { resetLibrary(); }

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
      EXPECT_STREQ(shown, pack::formatArea(std::stod(text)).c_str()) << where;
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
