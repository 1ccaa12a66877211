// The flag archive that the build delivers, read with the program's own
// reader, catalogue and titles: stand-alone, appended to the program, and
// after installing with the program stripped.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "delivered_archive_fixture.h"
#include "library/flag_archive.h"
#include "library/flag_catalog.h"
#include "library/library_fixture.h"
#include "library/texts.h"
#include "support/flag_picture.h"
#include "support/temp_dir.h"

namespace wavenel::test {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kContinentsAndBonus[] = {60007, 60008, 60009, 60010, 60011, 60012};

// Width and height from a PNG's header chunk.
std::pair<int, int> pngSize(const std::vector<unsigned char>& png) {
  if (png.size() < 24) return {0, 0};
  auto at = [&](std::size_t i) { return png[i] << 24 | png[i + 1] << 16 | png[i + 2] << 8 | png[i + 3]; };
  return {at(16), at(20)};
}

class DeliveredArchiveTest : public DeliveredArchiveFixture {
 protected:
  static std::vector<CatalogRecord*> flags() {
    std::vector<CatalogRecord*> out;
    for (const CatalogRecord& r : catalog().records())
      if (!isFolder(r.id)) out.push_back(findRecord(r.id));
    return out;
  }

  static const char* field(const CatalogRecord& r, std::int32_t label) {
    for (std::int32_t i = 0; i < r.pairCount; ++i)
      if (r.pairs[static_cast<std::size_t>(i)].label == label)
        return lookupWord(r.pairs[static_cast<std::size_t>(i)].text);
    return nullptr;
  }

  static CatalogRecord* byName(const std::string& name) {
    for (CatalogRecord* r : flags())
      if (const char* text = field(*r, 1000); text && name == text) return r;
    return nullptr;
  }

  static std::vector<std::int32_t> members(std::int32_t folder) {
    const CatalogRecord* r = findRecord(folder);
    return r ? std::vector<std::int32_t>(r->members.ids.begin(), r->members.ids.end()) : std::vector<std::int32_t>{};
  }
};

TEST_F(DeliveredArchiveTest, HoldsAtLeast250FlagsInTheNineFolders) {
  EXPECT_GE(flags().size(), 250u);
  std::vector<std::int32_t> folders;
  FolderCursor cursor;
  for (std::int32_t id; (id = nextFolder(cursor)) != -1;) folders.push_back(id);
  EXPECT_EQ(folders, (std::vector<std::int32_t>{60001, 64001, 60007, 60008, 60009, 60010, 60011, 60012, 60013}));
  std::vector<std::string> names;
  for (std::int32_t id : folders) names.push_back(recordTitle(*findRecord(id)));
  EXPECT_EQ(names,
            (std::vector<std::string>{"All", "My Photos", "Bonus", "Americas", "Asia", "Africa", "Europe", "Oceania",
                                      "US States"}));
  EXPECT_TRUE(members(64001).empty());
  std::set<std::int32_t> ids;
  for (CatalogRecord* r : flags()) {
    EXPECT_LT(r->id, 1000);
    EXPECT_TRUE(ids.insert(r->id).second) << r->id;
  }
}

TEST_F(DeliveredArchiveTest, EveryRecordsImagesAreStoredInTheirSizes) {
  auto check = [](const char* name, int longSide, bool square) {
    int index = findArchiveFile(name);
    ASSERT_GE(index, 0) << name;
    std::optional<std::vector<unsigned char>> png = readArchiveFile(index);
    ASSERT_TRUE(png) << name;
    auto [width, height] = pngSize(*png);
    EXPECT_EQ(std::max(width, height), longSide) << name;
    if (square) {
      EXPECT_EQ(width, height) << name;
    }
  };
  for (const CatalogRecord& r : catalog().records()) {
    bool folder = isFolder(r.id);
    check(r.imageName, folder ? 64 : 1024, folder);
    check(r.largeIcon, 64, true);
    check(r.mediumIcon, 64, true);
    check(r.smallIcon, 16, true);
  }
}

TEST_F(DeliveredArchiveTest, EveryFlagIsInAllAndInExactlyOneContinentOrBonus) {
  std::vector<std::int32_t> all = members(60001);
  for (CatalogRecord* r : flags()) {
    EXPECT_EQ(std::count(all.begin(), all.end(), r->id), 1) << r->id;
    int homes = 0;
    for (std::int32_t folder : kContinentsAndBonus) {
      std::vector<std::int32_t> m = members(folder);
      homes += static_cast<int>(std::count(m.begin(), m.end(), r->id));
    }
    EXPECT_EQ(homes, 1) << recordTitle(*r);
  }
}

TEST_F(DeliveredArchiveTest, TitlesOfTerritoriesShowTheirStatus) {
  struct Case {
    const char* name;
    const char* title;
  } cases[] = {
      {"Canada", "Canada"},
      {"Bermuda", "Bermuda (Territory of the United Kingdom)"},
      {"Hong Kong", "Hong Kong (Special Administrative Region of China)"},
      {"Greenland", "Greenland (Autonomous territory of Denmark)"},
      {"Scotland", "Scotland (Country of the United Kingdom)"},
      {"European Union", "European Union"},
  };
  for (const Case& c : cases) {
    CatalogRecord* r = byName(c.name);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_STREQ(recordTitle(*r), c.title);
  }
}

TEST_F(DeliveredArchiveTest, DefaultFlagSetExpandsToSevenDifferentFlags) {
  IdList set{{250, 295, 307, 346, 373, 424, 480}};
  std::vector<std::int32_t> out(16, -1);
  ASSERT_EQ(expand(set, out), 9u);
  std::set<std::string> images;
  for (std::size_t i = 0; i < 7; ++i) {
    CatalogRecord* r = findRecord(out[i]);
    ASSERT_NE(r, nullptr) << out[i];
    EXPECT_FALSE(isFolder(r->id));
    images.insert(r->imageName);
  }
  EXPECT_EQ(images.size(), 7u);
  EXPECT_EQ(out[7], 0);
  EXPECT_EQ(out[8], 0);
}

TEST_F(DeliveredArchiveTest, FileNamesAreShortAndUniqueRegardlessOfCase) {
  std::set<std::string> names;
  for (const ArchiveFileEntry& e : archiveFiles().entries()) {
    EXPECT_LE(e.name.size(), 45u) << e.name;
    std::string lower = e.name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_TRUE(names.insert(lower).second) << e.name;
  }
  EXPECT_EQ(names.size(), 3 * flags().size() + 2 * 9);  // each flag in three sizes, each folder icon in two
}

TEST_F(DeliveredArchiveTest, FieldsUseTheLabelsAndTheWordScheme) {
  const char* labels[] = {"Name",   "Country",    "Capital",      "Flag Ratio", "Motto",   "Bird",
                          "Flower", "Nickname",   "Abbreviation", "Status",     "Founded", "Coordinates",
                          "Area",   "Local Name", "Currency",     "Language"};
  EXPECT_STREQ(lookupWord(0), "English");
  for (int i = 0; i < 16; ++i) EXPECT_STREQ(lookupWord(1000 + i), labels[i]);
  for (const CatalogRecord& r : catalog().records()) {
    ASSERT_GE(r.pairCount, 1);
    EXPECT_EQ(r.pairs[0].label, 1000);
    for (std::int32_t i = 0; i < r.pairCount; ++i) {
      const FieldPair& p = r.pairs[static_cast<std::size_t>(i)];
      EXPECT_EQ(p.text, 30000 + 100 * r.id + (p.label - 1000));
      const char* text = lookupWord(p.text);
      EXPECT_TRUE(text && *text) << r.id << " label " << p.label;
    }
  }
  struct Case {
    const char* name;
    std::int32_t label;
    const char* text;
  } cases[] = {{"Canada", 1003, "1:2"},
               {"Switzerland", 1003, "1:1"},
               {"Canada", 1002, "Ottawa"},
               {"Canada", 1010, "1867"},
               {"United States", 1014, "United States dollar (USD)"},
               {"Bermuda", 1009, "Territory of the United Kingdom"}};
  for (const Case& c : cases) {
    CatalogRecord* r = byName(c.name);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_STREQ(field(*r, c.label), c.text) << c.name << " label " << c.label;
  }
}

// The list of record ids and stored names, and the data offsets.
struct Loaded {
  std::vector<std::int32_t> ids;
  std::vector<std::string> names;
  std::vector<std::int64_t> offsets;
};

Loaded loadFrom(const std::string& path) {
  resetLibrary();
  loadArchive(path);
  Loaded out;
  for (const CatalogRecord& r : catalog().records()) out.ids.push_back(r.id);
  for (const ArchiveFileEntry& e : archiveFiles().entries()) {
    out.names.push_back(e.name);
    out.offsets.push_back(e.offset);
  }
  return out;
}

TEST_F(DeliveredArchiveTest, NoTextHasAStandInForAMissingCharacterOrBlanksAtItsEnds) {
  for (CatalogRecord* r : flags())
    for (std::int32_t i = 0; i < r->pairCount; ++i) {
      const std::string text = lookupWord(r->pairs[static_cast<std::size_t>(i)].text);
      EXPECT_EQ(text.find('?'), std::string::npos) << r->id << ": " << text;
      ASSERT_FALSE(text.empty()) << r->id;
      EXPECT_NE(text.front(), ' ') << r->id << ": \"" << text << "\"";
      EXPECT_NE(text.back(), ' ') << r->id << ": \"" << text << "\"";
    }
}

TEST_F(DeliveredArchiveTest, FactsReadAsCorrected) {
  struct Case {
    const char* name;
    std::int32_t label;
    const char* text;
  };
  const Case cases[] = {
      {"Vietnam", 1014, "Vietnamese dong (VND)"},
      {"Sri Lanka", 1002, "Sri Jayawardenepura Kotte (official), Colombo (commercial)"},
      {"Moldova", 1015, "Romanian"},
      {"Czechia", 1015, "Czech"},
      {"Hong Kong", 1002, "None (a city territory; the government sits in Admiralty)"},
      {"Argentina", 1003, "9:14"},
      {"Kosovo", 1008, "XKX"},
  };
  for (const Case& c : cases) {
    CatalogRecord* r = byName(c.name);
    ASSERT_NE(r, nullptr) << c.name;
    const char* text = field(*r, c.label);
    ASSERT_NE(text, nullptr) << c.name << " " << c.label;
    EXPECT_STREQ(text, c.text) << c.name;
  }
  // The picture has the proportions the facts give.
  std::optional<std::vector<unsigned char>> png = readArchiveFile(findArchiveFile("ARG-National.png"));
  ASSERT_TRUE(png);
  EXPECT_EQ(pngSize(*png), std::make_pair(1024, 658));
}

TEST_F(DeliveredArchiveTest, TheProgramCarriesTheSameArchive) {
  Loaded alone = loadFrom(WAVENEL_FLAG_ARCHIVE);
  Loaded program = loadFrom(WAVENEL_PROGRAM);
  EXPECT_EQ(program.ids, alone.ids);
  EXPECT_EQ(program.names, alone.names);
  ASSERT_FALSE(program.offsets.empty());
  std::int64_t shift = program.offsets[0] - alone.offsets[0];
  EXPECT_GT(shift, 0);
  EXPECT_EQ(static_cast<std::uintmax_t>(shift) + fs::file_size(WAVENEL_FLAG_ARCHIVE) + 4,
            fs::file_size(WAVENEL_PROGRAM));
}

// Installed, the flags ship once, as a data file of their own: the program
// carries no copy that a strip could cut off.
TEST_F(DeliveredArchiveTest, AnInstallShipsTheArchiveOnceBesideABareProgram) {
  TempDir dir;
  std::string output = run(std::string("\"") + WAVENEL_CMAKE + "\" --install \"" + WAVENEL_BUILD_DIR +
                           "\" --prefix \"" + dir.path().string() + "\" --strip");
  ASSERT_EQ(output.find("[failed]"), std::string::npos) << output;
  Loaded installed = loadFrom((dir / "share/wavenel/flags.archive").string());
  Loaded alone = loadFrom(WAVENEL_FLAG_ARCHIVE);
  EXPECT_EQ(installed.ids, alone.ids);
  EXPECT_EQ(installed.names, alone.names);
  EXPECT_TRUE(loadFrom((dir / "bin/wavenel").string()).ids.empty());
  EXPECT_LT(fs::file_size(dir / "bin/wavenel") + fs::file_size(WAVENEL_FLAG_ARCHIVE), fs::file_size(WAVENEL_PROGRAM));
}

// Installs the program into a temporary prefix and strips it after the
// install, as a Debian package build does (dh_strip).
class StrippedInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string output = run(std::string("\"") + WAVENEL_CMAKE + "\" --install \"" + WAVENEL_BUILD_DIR +
                             "\" --prefix \"" + (dir / "usr").string() + "\"");
    ASSERT_EQ(output.find("[failed]"), std::string::npos) << output;
    output = run("strip --strip-unneeded --remove-section=.comment --remove-section=.note \"" + program().string() +
                 "\"");
    ASSERT_EQ(output.find("[failed]"), std::string::npos) << output;
  }
  fs::path program() const { return dir / "usr/libexec/xscreensaver/wavenel"; }

  // A snapshot of Canada's flag close up by the installed program; its
  // standard error goes to err.
  int snapshot(const fs::path& picture) {
    const fs::path home = dir / "home";
    return std::system(("HOME='" + home.string() + "' XDG_CONFIG_HOME='" + (home / "config").string() +
                        "' XDG_DATA_HOME='" + (home / "data").string() + "' XDG_RUNTIME_DIR='" + dir.path().string() +
                        "' '" + (dir / "usr/bin/wavenel").string() + "' --snapshot '" + picture.string() +
                        "' --size 320x180 --view closeup --seconds 6 --flag 250 2>'" + (dir / "err").string() + "'")
                           .c_str());
  }
  std::string errors() const {
    std::vector<unsigned char> bytes = readFile(dir / "err");
    return std::string(bytes.begin(), bytes.end());
  }
  TempDir dir;
};

TEST_F(StrippedInstallTest, AProgramStrippedAfterInstallingFliesTheFlagsOfTheInstalledArchive) {
  resetLibrary();
  loadArchive(program().string());
  EXPECT_TRUE(archiveFiles().entries().empty());  // the strip cut the appended archive off
  resetLibrary();
  EXPECT_TRUE(fs::is_regular_file(dir / "usr/share/wavenel/flags.archive"));
  ASSERT_EQ(snapshot(dir / "canada.png"), 0) << errors();
  EXPECT_EQ(errors(), "");
  EXPECT_GT(flagRedShare((dir / "canada.png").string()), 0.05);
}

TEST_F(StrippedInstallTest, WithNoArchiveAnywhereTheProgramSaysSoInOneLine) {
  fs::remove(dir / "usr/share/wavenel/flags.archive");
  EXPECT_EQ(snapshot(dir / "none.png"), 256);  // exit code 1: no flag 250
  const std::string said = errors();
  EXPECT_NE(said.find("no flag archive in "), std::string::npos) << said;
  EXPECT_NE(said.find("share/wavenel/flags.archive"), std::string::npos) << said;
}

TEST(DeliveredArchiveBuildTest, ABuildWithUnchangedInputsDrawsNothingAndWritesTheSameBytes) {
  TempDir dir;
  fs::copy(WAVENEL_FLAG_CACHE, dir / "cache", fs::copy_options::recursive);
  // The tool's leak check knows the leaks inside system libraries (fontconfig, through librsvg).
  std::string output =
      run(std::string("LSAN_OPTIONS=suppressions=") + WAVENEL_LSAN_SUPPRESSIONS + ":print_suppressions=0 " +
          WAVENEL_FLAGPACK + " build --data \"" + WAVENEL_DATA_DIR + "\" --out \"" + (dir / "flags.archive").string() +
          "\" --cache \"" + (dir / "cache").string() + "\"");
  EXPECT_NE(output.find("(0 drawn"), std::string::npos) << output;
  EXPECT_TRUE(readFile(dir / "flags.archive") == readFile(WAVENEL_FLAG_ARCHIVE));
}

// Every stored file of an archive by name.
std::map<std::string, std::vector<unsigned char>> storedFiles(const std::string& path) {
  resetLibrary();
  loadArchive(path);
  std::map<std::string, std::vector<unsigned char>> files;
  for (std::size_t i = 0; i < archiveFiles().entries().size(); ++i)
    files[archiveFiles().entries()[i].name] =
        readArchiveFile(static_cast<int>(i)).value_or(std::vector<unsigned char>{});
  resetLibrary();
  return files;
}

TEST(DeliveredArchiveBuildTest, AFreshBuildDrawsTheSamePicturesAsTheCachedOnes) {
  TempDir dir;
  fs::create_directories(dir / "data/flags");
  fs::copy_file(fs::path(WAVENEL_DATA_DIR) / "flags/SY.svg", dir / "data/flags/SY.svg");
  writeFile(dir / "data/flags.tsv", std::string("250\tCA\tCAN-National\tsvg-country-flags\n"
                                                "222\tSY\tSYR-National\thand-made\n"
                                                "237\tTV\tTUV-National\tregion-flags\n"));
  writeFile(dir / "data/flag_facts.tsv", std::string("# none\n"));
  std::string output = run(std::string("LSAN_OPTIONS=suppressions=") + WAVENEL_LSAN_SUPPRESSIONS +
                           ":print_suppressions=0 " + WAVENEL_FLAGPACK + " build --data \"" + (dir / "data").string() +
                           "\" --modules \"" + WAVENEL_DATA_DIR + "/node_modules\" --out \"" +
                           (dir / "small.archive").string() + "\" --cache \"" + (dir / "cache").string() + "\"");
  ASSERT_EQ(output.find("[failed]"), std::string::npos) << output;
  std::map<std::string, std::vector<unsigned char>> fresh = storedFiles((dir / "small.archive").string());
  std::map<std::string, std::vector<unsigned char>> delivered = storedFiles(WAVENEL_FLAG_ARCHIVE);
  EXPECT_EQ(fresh.size(), 3u * 3 + 2 * 9);
  for (const auto& [name, bytes] : fresh) {
    ASSERT_TRUE(delivered.count(name)) << name;
    EXPECT_TRUE(delivered[name] == bytes) << name;
  }
}

}  // namespace
}  // namespace wavenel::test
