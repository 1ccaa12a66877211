#pragma once
// Interface texts by string id (language module first, then the program,
// then the caller's default), with the product-title placeholder expanded;
// and the display title and RTF information text of catalogue records.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resource_module.h"

namespace wavenel {

struct CatalogRecord;

inline constexpr std::size_t kTextBufferSize = 512;
inline constexpr const char* kLanguageModuleStem = "FLAGS_Language";

// Loads the language module from folder (the program's folder by default)
// and takes the product title, string 420. A module "FLAGS_Language" in the
// folder comes first; else the first of the given languages (best first)
// that has a module in the languages folders; else the program's English.
void initTexts(const std::filesystem::path& folder, const std::vector<std::string>& languages = {});
void initTexts();

// The language whose module is in use ("de", "pt_BR"); empty for the
// program's own English and for a module of the old kind.
const std::string& textLanguage();

// A text of the program's sources in the language in use: its translation
// from the language module's catalogue, else the English text itself.
// Texts with a context are told apart from the same English elsewhere.
const char* translated(const char* english) __attribute__((format_arg(1)));
const char* translated(const char* context, const char* english) __attribute__((format_arg(2)));
// Whether the catalogue in use has a translation of the text (which may
// read as the English one, as "OK" does).
bool isTranslated(const char* context, const char* english);
// Marks a text for the translators' template where it is declared in a
// table; the code that shows it passes it to translated().
constexpr const char* translatable(const char* english) { return english; }
// The same for a text shown with a context (a dialog's label).
constexpr const char* translatable(const char* /*context*/, const char* english) { return english; }

// The languages that have a module, by code, each with its own name for
// itself ("Deutsch"), in code order.
struct LanguageChoice {
  std::string code;
  std::string name;
};
std::vector<LanguageChoice> availableLanguages();

// Where the modules of the languages are looked for, from the program's folder.
std::vector<std::filesystem::path> languageFolders(const std::filesystem::path& programFolder);

// The text for id with placeholders expanded into destination (at least
// 512 bytes), or into one shared buffer when destination is null. Id 0
// means no string id: the default text is used.
const char* getText(const char* defaultText, std::uint32_t id, char* destination = nullptr);
// The same, returned as a string (no shared buffer involved).
std::string text(std::uint32_t id, const char* defaultText);

// The module searched first: the language module if loaded, else the program.
const ResourceModule& languageModule();
const ResourceModule& programModule();
bool hasLanguageModule();
const std::string& productTitle();

// The title as the archive's words give it, in code page 1252: "Name" or
// "Name (Status)", cut to 149 bytes.
std::string storedTitle(const CatalogRecord& record);
// The record's title in UTF-8, built once from storedTitle and kept, its
// name in the language of the texts where the archive has one; a
// photo's is its file name as the file system gives it. Everything that
// shows a title takes it as UTF-8 and converts nothing.
const char* recordTitle(CatalogRecord& record);
// RTF in code page 1252.
const char* recordInformation(CatalogRecord& record);

}  // namespace wavenel
