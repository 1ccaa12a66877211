#pragma once
// The settings store: keys of named typed values (binary or string). On
// Linux they are kept in one text file in the REGEDIT4 export format (a
// REGEDIT5 file, UTF-16, is read too and written back as such). A save
// changes only the values it sets: other keys, values of other types and
// comments stay byte for byte. Writes are atomic: a crash or a full disk
// during a save leaves the previous file in place, and each save writes a
// temporary file of its own, so that two processes saving at once never
// mix their bytes; a linked file is written where the link leads. On
// Windows they are the registry's own keys below HKEY_CURRENT_USER, as
// REG_BINARY and REG_SZ values; the store reads a key when it is first
// opened and a save writes the keys opened or created.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wavenel {

struct RegistryValue {
  enum class Type { Binary, String };
  Type type = Type::Binary;
  std::vector<unsigned char> data;  // a string's bytes, without terminator

  static RegistryValue binary(std::vector<unsigned char> bytes) { return {Type::Binary, std::move(bytes)}; }
  static RegistryValue string(const std::string& text) { return {Type::String, {text.begin(), text.end()}}; }
};

// Orders names as the store compares them: ASCII letters without case.
struct CaseInsensitiveLess {
  static char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
  bool operator()(const std::string& a, const std::string& b) const {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
      const char x = lower(a[i]), y = lower(b[i]);
      if (x != y) return x < y;
    }
    return a.size() < b.size();
  }
};

using RegistryKey = std::map<std::string, RegistryValue, CaseInsensitiveLess>;

class RegistryStore {
 public:
  // file is where the store is: on Linux its file; on Windows the key
  // below HKEY_CURRENT_USER that the key paths are relative to (empty:
  // HKEY_CURRENT_USER itself).
  explicit RegistryStore(std::filesystem::path file) : file_(std::move(file)) {}
  // $XDG_CONFIG_HOME/wavenel/settings.reg (default ~/.config); empty on Windows.
  static std::filesystem::path defaultFile();

  // Reads the file as far as it is valid; a malformed line is skipped
  // (and kept for the next save). False when the file cannot be read (no
  // keys); problem() then tells why, unless there simply is no file. Only
  // a regular file is read: a FIFO or a device in its place is not opened
  // for reading at all.
  bool load();
  // Writes every key: temporary file, fsync, rename. False on failure.
  // On failure errno holds the system's reason.
  bool save() const;
  // Reads the file, applies change and writes the result while holding an
  // exclusive lock on "<file>.lock" beside it (on Windows a named mutex),
  // so that a value another process wrote meanwhile is not lost; temporary
  // files of killed saves are removed. False when another process holds
  // the lock for about a second without the file changing (someone stuck;
  // ten seconds at most while others save), when the file is there but
  // cannot be read (it is then left alone), or when the save fails.
  bool update(const std::function<void(RegistryStore&)>& change);
  // Why the last load or update failed, when errno does not tell it (a
  // file of the wrong kind, a lock held elsewhere); empty otherwise.
  const std::string& problem() const { return problem_; }

  // Key paths are relative to the current user's root, e.g. "Software\\X".
  RegistryKey* openKey(const std::string& path);
  RegistryKey& createKey(const std::string& path);

  const std::filesystem::path& file() const { return file_; }

  enum class TextEncoding { Bytes, Utf16Le, Utf16Be };

 private:
  std::filesystem::path file_;
  std::map<std::string, RegistryKey, CaseInsensitiveLess> keys_;
  // The file's text as loaded, which a save keeps but for the values set.
  std::string loadedText_;
  TextEncoding loadedEncoding_ = TextEncoding::Bytes;
  std::string problem_;
};

}  // namespace wavenel
