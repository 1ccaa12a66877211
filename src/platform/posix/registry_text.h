#pragma once
// The settings file's text in the registry export formats: REGEDIT4 (8-bit
// text) and REGEDIT5 ("Windows Registry Editor Version 5.00", UTF-16 with a
// byte order mark). The file is kept as its entries were written, so that
// a save rewrites only the values it sets and keeps every other line (other
// keys, value types the store does not read, comments) byte for byte.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry_store.h"

namespace wavenel::registry_text {

using Encoding = RegistryStore::TextEncoding;

struct DecodedFile {
  std::string text;  // UTF-8 for UTF-16 files (lone surrogates kept as such)
  Encoding encoding = Encoding::Bytes;
};

// Lossless both ways: encodeFile(decodeFile(b).text, ...) gives b back.
DecodedFile decodeFile(std::string_view bytes);
std::string encodeFile(std::string_view text, Encoding encoding);

// One logical line of the file: a line, or a hex value's lines joined by
// trailing backslashes.
struct Entry {
  enum class Kind { Other, Key, Value };
  Kind kind = Kind::Other;
  std::string raw;   // as written, line ends included
  std::string path;  // Key: its path below HKEY_CURRENT_USER; empty for another root
  std::string name;  // Value: its name
  std::optional<RegistryValue> value;  // Value: when it is a type the store reads
};

// Value entries are only those inside a key of the current user.
std::vector<Entry> parseEntries(std::string_view text);

// The line end the file uses ("\r\n" or "\n").
std::string lineEndOf(std::string_view text);
std::string keyText(const std::string& path, const std::string& eol);
std::string valueText(const std::string& name, const RegistryValue& value, const std::string& eol);

}  // namespace wavenel::registry_text
