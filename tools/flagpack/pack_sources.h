#pragma once
// The joined source data of the delivered archive: the committed flag
// table (ids, image stems, artwork), the country facts of the pinned npm
// packages, and the small hand-written table of facts no package has.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace wavenel::pack {

// Field labels (word ids) of the delivered word list.
enum Label : std::int32_t {
  kName = 1000,
  kCountry,
  kCapital,
  kFlagRatio,
  kMotto,
  kBird,
  kFlower,
  kNickname,
  kAbbreviation,
  kStatus,
  kFounded,
  kCoordinates,
  kArea,
  kLocalName,
  kCurrency,
  kLanguage,
};
// The label texts, in label order.
extern const char* const kLabelTexts[16];

// Folder ids.
inline constexpr std::int32_t kAll = 60001, kBonus = 60007, kAmericas = 60008, kAsia = 60009, kAfrica = 60010,
                              kEurope = 60011, kOceania = 60012, kUsStates = 60013, kMyPhotos = 64001;

struct Field {
  std::int32_t label = 0;
  std::string text;  // code page 1252
};

struct FlagSource {
  std::int32_t id = 0;
  std::string code;               // "CA", "GB-SCT", "BONUS-STREVIN"
  std::string stem;               // "CAN-National": images STEM.png, STEM64.png, STEM16.png
  std::string art;                // svg-country-flags, region-flags, hand-made or drawn
  std::filesystem::path svgPath;  // empty for drawn pictures
  std::int32_t folder = 0;        // the one continent folder or Bonus
  std::int32_t group = 0;         // a folder of its own kind beside the continent (the US states'), or 0
  std::vector<Field> fields;      // in display order; Flag Ratio is added from the artwork
  std::map<std::string, std::string> names;  // the country's common name by ISO 639-3 code ("deu"), UTF-8
  // The fields the curated table gives: true where it changed or added
  // the value, false where it confirmed the package's value as it stands.
  std::map<std::int32_t, bool> curated;
};

struct SourcePaths {
  std::filesystem::path data;     // data/: flags.tsv, flag_facts.tsv, flags/
  std::filesystem::path modules;  // data/node_modules
};

// Every flag of the table with its facts, in id order. Throws
// std::runtime_error naming the file and line of a fault.
std::vector<FlagSource> loadSources(const SourcePaths& paths);

// A list of more than four items ("A, B, C, D, E") as the first three and
// the number of the rest ("A, B, C and 2 more"), so long lists stay readable.
std::string shortList(const std::string& list);

// The files loadSources read, for the build's dependency list.
std::vector<std::filesystem::path> sourceFiles(const SourcePaths& paths);

}  // namespace wavenel::pack
