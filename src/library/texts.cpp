#include "library/texts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "library/flag_catalog.h"
#include "library/languages.h"
#include "library/text_pool.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/user_languages.h"

#ifndef WAVENEL_INSTALLED_LANGUAGES
#define WAVENEL_INSTALLED_LANGUAGES "languages"
#endif

namespace wavenel {
namespace {

constexpr std::uint32_t kProductTitleId = 420;
constexpr std::size_t kTitleBlock = 150;
constexpr std::size_t kInformationBlock = 1000;

struct TextState {
  ResourceModule program = ResourceModule::program();
  std::optional<ResourceModule> language;
  std::string placeholder0 = "NONE";  // the product title
  std::string languageCode;
  std::map<std::string, std::string, std::less<>> messages;  // English (with "context\x04") to translation
  std::filesystem::path folder;
};

constexpr const char* kLanguageNameContext = "language name";
constexpr char kContextEnd = '\x04';  // between a context and its text, as gettext keys them

// The module's catalogue: pairs of NUL-terminated key and translation.
std::map<std::string, std::string, std::less<>> readMessages(const ResourceModule& module) {
  std::map<std::string, std::string, std::less<>> out;
  auto bytes = module.find("RCDATA", "MESSAGES");
  if (!bytes) return out;
  const std::string_view all(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  for (std::size_t at = 0; at < all.size();) {
    const std::size_t keyEnd = all.find('\0', at);
    if (keyEnd == std::string_view::npos) break;
    const std::size_t valueEnd = all.find('\0', keyEnd + 1);
    if (valueEnd == std::string_view::npos) break;
    out.emplace(all.substr(at, keyEnd - at), all.substr(keyEnd + 1, valueEnd - keyEnd - 1));
    at = valueEnd + 1;
  }
  return out;
}

std::string messageKey(const char* context, const char* english) {
  return context && *context ? std::string(context) + kContextEnd + english : std::string(english);
}

TextState& state() {
  static TextState s;
  return s;
}

// The placeholder rules: "##" is one '#'; "#c" inserts slot c (a non-digit
// counts as 0) and skips to the next '#'; the character after that '#' is
// copied unexamined. Output is cut to fit destination (size bytes).
void expandPlaceholders(const char* source, char* destination, std::size_t size) {
  std::size_t n = 0;
  auto put = [&](char c) {
    if (n + 1 < size) destination[n++] = c;
  };
  for (const char* p = source; *p;) {
    if (*p != '#') {
      put(*p++);
      continue;
    }
    if (p[1] == '#') {
      put('#');
      p += 2;
      continue;
    }
    if (p[1] == '\0') break;
    char selector = p[1];
    int slot = (selector >= '0' && selector <= '9') ? selector - '0' : 0;
    // Only slot 0 is ever filled; the others expand to nothing.
    if (slot == 0)
      for (char c : state().placeholder0) put(c);
    p += 2;
    while (*p && *p != '#') ++p;
    if (!*p) break;
    ++p;  // the closing '#'
    if (*p) put(*p++);
  }
  destination[n] = '\0';
}

const char* pairText(const CatalogRecord& r, std::int32_t label) {
  for (std::int32_t i = 0; i < r.pairCount; ++i)
    if (r.pairs[static_cast<std::size_t>(i)].label == label) {
      const char* t = lookupWord(r.pairs[static_cast<std::size_t>(i)].text);
      return t ? t : "";
    }
  return nullptr;
}

// The record's name in the language of the texts (UTF-8), when the
// archive's word list has that language and the name in it.
const char* translatedName(const CatalogRecord& r) {
  const int language = catalog().words.languageOf(state().languageCode);
  if (language < 1) return nullptr;
  for (std::int32_t i = 0; i < r.pairCount; ++i)
    if (r.pairs[static_cast<std::size_t>(i)].label == kLabelName)
      return catalog().words.lookup(language, r.pairs[static_cast<std::size_t>(i)].text);
  return nullptr;
}

// The archive keeps its folders' names in English only; these are the
// delivered ones, shown in the language of the texts by the catalogues.
// A folder of another name keeps the name it has.
constexpr const char* kFolderNames[] = {
    translatable("flag folder", "All"),    translatable("flag folder", "My Photos"),
    translatable("flag folder", "Bonus"),  translatable("flag folder", "Americas"),
    translatable("flag folder", "Asia"),   translatable("flag folder", "Africa"),
    translatable("flag folder", "Europe"), translatable("flag folder", "Oceania"),
    translatable("flag folder", "US States"),
};

const char* translatedFolderName(const CatalogRecord& r) {
  const char* name = pairText(r, kLabelName);
  if (!name || !isFolder(r.id)) return nullptr;
  for (const char* known : kFolderNames)
    if (std::strcmp(known, name) == 0) return translated("flag folder", known);
  return nullptr;
}

// Appends to a fixed block, cutting what does not fit within the limit.
class BlockWriter {
 public:
  BlockWriter(char* block, std::size_t limit) : block_(block), limit_(limit) { block_[0] = '\0'; }
  void append(const char* text) {
    for (; text && *text && n_ + 1 < limit_; ++text) block_[n_++] = *text;
    block_[n_] = '\0';
  }
  void setLimit(std::size_t limit) { limit_ = limit; }

 private:
  char* block_;
  std::size_t limit_;
  std::size_t n_ = 0;
};

}  // namespace

void initTexts(const std::filesystem::path& folder, const std::vector<std::string>& languages) {
  TextState& s = state();
  s.folder = folder;
  s.languageCode.clear();
  // Only from a known folder: a bare name would be looked for elsewhere.
  s.language = folder.empty() ? std::nullopt : ResourceModule::open(folder / moduleFileName(kLanguageModuleStem));
  if (!s.language && !folder.empty())
    for (const std::string& code : languageSearchOrder(languages)) {
      for (const std::filesystem::path& dir : languageFolders(folder))
        if ((s.language = ResourceModule::open(dir / moduleFileName(code)))) break;
      if (s.language) {
        s.languageCode = code;
        break;
      }
    }
  s.messages = s.language ? readMessages(*s.language) : decltype(s.messages){};
  std::string title = languageModule().loadString(kProductTitleId);
  if (title.empty()) title = s.program.loadString(kProductTitleId);
  s.placeholder0 = title.empty() ? "NONE" : title;
}

void initTexts() { initTexts(programDirectory(), systemLanguages()); }

const std::string& textLanguage() { return state().languageCode; }

const char* translated(const char* english) { return translated(nullptr, english); }

const char* translated(const char* context, const char* english) {
  const auto& messages = state().messages;
  auto it = messages.find(messageKey(context, english));
  return it == messages.end() ? english : it->second.c_str();
}

bool isTranslated(const char* context, const char* english) {
  return state().messages.count(messageKey(context, english)) > 0;
}

std::vector<std::filesystem::path> languageFolders(const std::filesystem::path& programFolder) {
  std::vector<std::filesystem::path> out{programFolder / "languages"};
  const std::filesystem::path installed = (programFolder / WAVENEL_INSTALLED_LANGUAGES).lexically_normal();
  if (installed != out.front().lexically_normal()) out.push_back(installed);
  return out;
}

std::vector<LanguageChoice> availableLanguages() {
  std::map<std::string, std::string> found;
  const std::string suffix = moduleFileName("");
  for (const std::filesystem::path& dir : languageFolders(state().folder)) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      const std::string file = utf8FromPath(entry.path().filename());
      if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
      const std::string code = file.substr(0, file.size() - suffix.size());
      if (languageCode(code) != code || found.count(code)) continue;
      if (auto module = ResourceModule::open(entry.path())) {
        auto messages = readMessages(*module);
        auto name = messages.find(messageKey(kLanguageNameContext, "English"));
        found[code] = name == messages.end() ? code : name->second;
      }
    }
  }
  std::vector<LanguageChoice> out;
  for (auto& [code, name] : found) out.push_back({code, name});
  return out;
}

const char* getText(const char* defaultText, std::uint32_t id, char* destination) {
  static char shared[kTextBufferSize];
  if (!destination) destination = shared;
  std::string loaded;
  if (id != 0) {
    loaded = languageModule().loadString(id, kTextBufferSize);
    if (loaded.empty()) loaded = state().program.loadString(id, kTextBufferSize);
  }
  expandPlaceholders(loaded.empty() ? (defaultText ? defaultText : "") : loaded.c_str(), destination,
                     kTextBufferSize);
  return destination;
}

std::string text(std::uint32_t id, const char* defaultText) {
  char buffer[kTextBufferSize];
  return getText(defaultText, id, buffer);
}

const ResourceModule& languageModule() {
  TextState& s = state();
  return s.language ? *s.language : s.program;
}

const ResourceModule& programModule() { return state().program; }

bool hasLanguageModule() { return state().language.has_value(); }

const std::string& productTitle() { return state().placeholder0; }

std::string storedTitle(const CatalogRecord& record) {
  char stored[kTitleBlock];
  const char* name = pairText(record, kLabelName);
  const char* status = pairText(record, kLabelStatus);
  if (status) std::snprintf(stored, sizeof stored, "%s (%s)", name ? name : "", status);
  else std::snprintf(stored, sizeof stored, "%s", name ? name : "");
  return stored;
}

// Converted from the archive's code page here, once: a title with accents
// grows in UTF-8, so the block is made to fit it.
const char* recordTitle(CatalogRecord& record) {
  if (record.title) return record.title;
  std::string shown = cp1252ToUtf8(storedTitle(record));
  const char* name = translatedName(record);
  if (!name) name = translatedFolderName(record);
  if (name) {
    const char* status = pairText(record, kLabelStatus);
    shown = status ? std::string(name) + " (" + cp1252ToUtf8(status) + ")" : std::string(name);
    cutUtf8(shown, kTitleBlock * 3);
  }
  char* block = textPool().allocate(std::max(kTitleBlock, shown.size() + 1));
  std::memcpy(block, shown.c_str(), shown.size() + 1);
  record.title = block;
  return block;
}

// The block is taken once per record and rebuilt in place on every request,
// so that asking again and again never uses up the pool.
const char* recordInformation(CatalogRecord& record) {
  if (!record.informationBlock) record.informationBlock = textPool().allocate(kInformationBlock);
  // A text too long for its block is cut, but keeps its closing brace.
  const char* closing = "} ";
  BlockWriter out(record.informationBlock, kInformationBlock - std::strlen(closing));
  out.append("{\\rtf \\deftab360 \\fi-360\\li360 ");
  for (std::int32_t i = 0; i < record.pairCount; ++i) {
    const FieldPair& p = record.pairs[static_cast<std::size_t>(i)];
    out.append("\\b  ");
    out.append(lookupWord(p.label));
    out.append(":\\b0  \\par \\tab ");
    out.append(lookupWord(p.text));
    out.append("\\par");
  }
  out.setLimit(kInformationBlock);
  out.append(closing);
  record.information = record.informationBlock;
  return record.information;
}

}  // namespace wavenel
