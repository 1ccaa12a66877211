#pragma once
// Interface texts by string id (language module first, then the program,
// then the caller's default), with the product-title placeholder expanded;
// and the display title and RTF information text of catalogue records.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/resource_module.h"

namespace wavenel {

struct CatalogRecord;

inline constexpr std::size_t kTextBufferSize = 512;
inline constexpr const char* kLanguageModuleStem = "FLAGS_Language";

// Loads the language module from folder (the program's folder by default)
// and takes the product title, string 420.
void initTexts(const std::filesystem::path& folder);
void initTexts();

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
// The record's title in UTF-8, built once from storedTitle and kept; a
// photo's is its file name as the file system gives it. Everything that
// shows a title takes it as UTF-8 and converts nothing.
const char* recordTitle(CatalogRecord& record);
// RTF in code page 1252.
const char* recordInformation(CatalogRecord& record);

}  // namespace wavenel
