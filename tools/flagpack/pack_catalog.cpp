#include "flagpack/pack_catalog.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace wavenel::pack {
namespace {

constexpr std::size_t kMaxFileName = 45;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A sort key that puts accented code page 1252 letters beside their base letter.
std::string sortKey(const std::string& text) {
  static const char* const fold = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
  std::string key;
  for (unsigned char c : text) key += static_cast<char>(std::tolower(c >= 0xC0 ? fold[c - 0xC0] : c));
  return key;
}

std::vector<Pair> pairsOf(std::int32_t id, const std::vector<Field>& fields) {
  if (fields.size() > 20) throw std::runtime_error("record " + std::to_string(id) + " has more than 20 fields");
  std::vector<Pair> pairs;
  for (const Field& f : fields) pairs.push_back({f.label, fieldWord(id, f.label)});
  return pairs;
}

std::vector<Field> fieldsOf(const BuiltFlag& flag) {
  std::vector<Field> fields = flag.source->fields;
  // Flag Ratio follows the capital (or the name when there is none).
  auto at = std::find_if(fields.begin(), fields.end(), [](const Field& f) {
    return f.label != kName && f.label != kCountry && f.label != kStatus && f.label != kNickname && f.label != kCapital;
  });
  fields.insert(at, Field{kFlagRatio, flag.ratio});
  return fields;
}

std::vector<std::int32_t> membersOf(const std::vector<BuiltFlag>& flags, std::int32_t folder) {
  std::vector<const BuiltFlag*> chosen;
  for (const BuiltFlag& f : flags)
    if (folder == kAll || f.source->folder == folder || f.source->group == folder) chosen.push_back(&f);
  std::stable_sort(chosen.begin(), chosen.end(), [](const BuiltFlag* a, const BuiltFlag* b) {
    return sortKey(a->source->fields.front().text) < sortKey(b->source->fields.front().text);
  });
  std::vector<std::int32_t> ids;
  for (const BuiltFlag* f : chosen) ids.push_back(f->source->id);
  return ids;
}

void checkNames(const std::vector<BuiltFlag>& flags, const std::vector<StoredFile>& icons) {
  std::set<std::string> seen;
  auto check = [&](const std::string& name) {
    if (name.size() > kMaxFileName) throw std::runtime_error("file name longer than 45 characters: " + name);
    if (!seen.insert(lower(name)).second) throw std::runtime_error("file name used twice: " + name);
  };
  for (const BuiltFlag& f : flags)
    for (const StoredFile& file : f.files) check(file.name);
  for (const StoredFile& file : icons) check(file.name);
}

std::vector<Word> wordList(const std::vector<BuiltFlag>& flags, const std::vector<BuiltFolder>& folders) {
  std::vector<Word> words{{0, 0, 0, "English"}};
  for (int i = 0; i < 16; ++i) words.push_back({0, kName + i, 1, kLabelTexts[i]});
  for (const BuiltFlag& f : flags)
    for (const Field& field : fieldsOf(f)) words.push_back({0, fieldWord(f.source->id, field.label), 2, field.text});
  for (const BuiltFolder& folder : folders) words.push_back({0, fieldWord(folder.id, kName), 2, folder.name});
  return words;
}

// The languages the flag names are translated into, after English (0):
// the word list's language index, the code the program's languages go by,
// the key of world-countries' translations, and the language's own name.
struct NameLanguage {
  std::int16_t index;
  const char* code;
  const char* key;
  const char* name;
};
constexpr NameLanguage kNameLanguages[] = {
    {1, "de", "deu", "Deutsch"},  {2, "fr", "fra", "Français"},   {3, "es", "spa", "Español"},
    {4, "it", "ita", "Italiano"}, {5, "pt", "por", "Português"},  {6, "nl", "nld", "Nederlands"},
    {7, "pl", "pol", "Polski"},   {8, "ru", "rus", "Русский"},    {9, "ja", "jpn", "日本語"},
    {10, "zh", "zho", "中文"},
};

// One word list per language: its name, its code (word 1), and the names
// of the flags it has one for. Each its own chunk, so that none comes near
// the reader's limit of a payload.
std::vector<Word> namesIn(const NameLanguage& language, const std::vector<BuiltFlag>& flags) {
  std::vector<Word> words{{language.index, 0, 0, language.name}, {language.index, 1, 0, language.code}};
  for (const BuiltFlag& f : flags)
    if (auto name = f.source->names.find(language.key); name != f.source->names.end() && !name->second.empty())
      words.push_back({language.index, fieldWord(f.source->id, kName), 2, name->second});
  return words;
}

}  // namespace

std::vector<BuiltFolder> deliveredFolders() {
  return {{kAll, "All", "All"},          {kMyPhotos, "My Photos", "Photos"},
          {kBonus, "Bonus", "Bonus"},    {kAmericas, "Americas", "Americas"},
          {kAsia, "Asia", "Asia"},       {kAfrica, "Africa", "Africa"},
          {kEurope, "Europe", "Europe"}, {kOceania, "Oceania", "Oceania"},
          {kUsStates, "US States", "States"}};
}

std::int32_t fieldWord(std::int32_t id, std::int32_t label) { return 30000 + 100 * id + (label - kName); }

Bytes buildArchive(const std::vector<BuiltFlag>& flags, const std::vector<BuiltFolder>& folders,
                   const std::vector<StoredFile>& folderIcons) {
  checkNames(flags, folderIcons);
  ArchiveWriter writer;
  writer.head("Flags");
  for (const BuiltFlag& f : flags) {
    const std::string& stem = f.source->stem;
    writer.flag({f.source->id, 0, stem + ".png", stem + "64.png", stem + "64.png", stem + "16.png",
                 pairsOf(f.source->id, fieldsOf(f))});
  }
  writer.words(wordList(flags, folders));
  for (const NameLanguage& language : kNameLanguages) writer.words(namesIn(language, flags));
  for (const BuiltFolder& folder : folders) {
    std::vector<std::int32_t> members =
        folder.id == kMyPhotos ? std::vector<std::int32_t>{} : membersOf(flags, folder.id);
    writer.folder({folder.id,
                   0,
                   folder.icon + ".png",
                   folder.icon + ".png",
                   folder.icon + "16.png",
                   {{kName, fieldWord(folder.id, kName)}},
                   members});
  }
  for (const BuiltFlag& f : flags)
    for (const StoredFile& file : f.files) writer.file(file.name, file.png);
  for (const StoredFile& file : folderIcons) writer.file(file.name, file.png);
  return writer.archive();
}

}  // namespace wavenel::pack
