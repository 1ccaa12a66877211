#pragma once
// The catalogue of flags, folders and numbered texts that the archive
// delivers, with the photos added after it. An id below 60000 is a flag
// (photos from 1000), an id of 60000 or above a folder.

#include <array>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wavenel {

class Bitmap;

inline constexpr std::int32_t kFolderAll = 60001;
inline constexpr std::int32_t kFolderMyPhotos = 64001;
inline constexpr std::int32_t kFirstPhotoId = 1000;
inline constexpr std::int32_t kLabelName = 1000;
inline constexpr std::int32_t kLabelStatus = 1009;
inline constexpr int kMaxPairs = 20;
inline constexpr int kLanguages = 30;

inline bool isFolder(std::int32_t id) { return id > 59999; }

struct FieldPair {
  std::int32_t label = 0;  // word id of the label (1000-1015)
  std::int32_t text = 0;   // word id of the value
};

// An ordered list of record ids (flags and folders).
struct IdList {
  std::list<std::int32_t> ids;
};

using SetCursor = std::optional<std::list<std::int32_t>::iterator>;
using MemberCursor = std::optional<std::list<std::int32_t>::const_iterator>;

// Flag and folder records share one layout; the id tells them apart.
struct CatalogRecord {
  std::int32_t id = 0;
  const char* imageName = "";   // flag image; a folder's large icon; a photo's full path
  const char* title = nullptr;  // UTF-8; built on first use and kept
  const char* information = nullptr;  // RTF, rebuilt on each request
  IdList members;               // folders only
  const char* largeIcon = "";   // shown at 64 x 64
  const char* mediumIcon = "";  // shown at 32 x 32
  const char* smallIcon = "";   // shown at 16 x 16
  std::array<std::shared_ptr<const Bitmap>, 3> icons;  // large, medium, small; made by the Flags page
  std::array<FieldPair, kMaxPairs> pairs{};
  std::int32_t pairCount = 0;

  // Texts that the record owns itself (photos), kept valid across moves.
  void ownImageName(std::string name);
  void ownTitle(std::string text);
  // The block that holds the information text; rebuilt in place.
  char* informationBlock = nullptr;

 private:
  std::shared_ptr<const std::string> ownedImageName_, ownedTitle_;
};
using FlagRecord = CatalogRecord;
using FolderRecord = CatalogRecord;

struct WordEntry {
  std::int32_t language = 0;
  std::int32_t id = 0;
  const char* text = nullptr;
};

// 30 languages of numbered texts. Language 0 is English, in code page
// 1252, and holds every text; the others hold the record names they
// translate, in UTF-8, with word 0 their own name and word 1 their code
// ("de", "ja"). The facts and labels are read in language 0.
inline constexpr std::int32_t kLanguageCodeWord = 1;
class WordList {
 public:
  void set(int language, std::int32_t id, const char* text);
  // The same as set for each entry in turn (of two with one id the later wins).
  void setAll(std::span<const WordEntry> entries);
  const char* lookup(std::int32_t id) const;  // language 0; null when absent
  const char* lookup(int language, std::int32_t id) const;  // null when absent
  // The language whose word 1 is code ("de"), or whose is code's language
  // alone ("pt" for "pt_BR"); -1 when none is.
  int languageOf(const std::string& code) const;
  std::size_t size(int language) const;
  void clear();

 private:
  struct Word {
    std::int32_t id;
    const char* text;
  };
  // Each table sorted by id, one entry per id: an archive's thousands of
  // texts take a few allocations instead of one node each.
  std::array<std::vector<Word>, kLanguages> tables_;
};

class FlagCatalog {
 public:
  WordList words;
  IdList flagSet;  // the user's set that the rotation plays

  // The records in catalogue order.
  const std::list<CatalogRecord>& records() const { return records_; }
  // The first record with the id; null when none.
  CatalogRecord* find(std::int32_t id);
  void append(CatalogRecord record);
  // Takes the first record with the id out; false if none.
  bool unlink(std::int32_t id);
  void clearRecords();
  void clear();

 private:
  std::list<CatalogRecord> records_;
  // Each id's first record and how many have it: a load looks up every
  // record it adds, and the photo folder takes hundreds out at once.
  struct Entry {
    std::list<CatalogRecord>::iterator first;
    int count = 0;
  };
  std::unordered_map<std::int32_t, Entry> index_;
};

// The process's catalogue and the operations on it.
FlagCatalog& catalog();

bool checkHead(const char* block, std::size_t length);
void parseFlagData(const char* block, std::size_t length);
void parseFolder(const char* block, std::size_t length);
void parseWordList(const char* block, std::size_t length);

CatalogRecord* findRecord(std::int32_t id);
void appendRecord(CatalogRecord record);
// Takes the first record with the id out of the catalogue; false if none.
bool unlinkRecord(std::int32_t id);
const char* lookupWord(std::int32_t wordId);

// Iterators: each returns the next id, or -1 (and clears the cursor) at the end.
using FolderCursor = std::optional<std::list<CatalogRecord>::const_iterator>;
std::int32_t nextFolder(FolderCursor& cursor);
std::int32_t nextMember(std::int32_t folderId, MemberCursor& cursor);
std::int32_t nextInSet(SetCursor& cursor);
// Inserts id before the given entry, or at the end when none; returns the new entry.
SetCursor insertInSet(std::int32_t id, SetCursor before);
// Removes the entry; returns the entry before it, or the one after if it was first.
SetCursor removeFromSet(SetCursor entry);

// Writes the flat flag sequence of the list into out, followed by two 0
// entries; a folder is replaced by its members, recursively. A folder met
// again inside its own expansion is skipped; the output is cut so that
// the two 0 entries always fit. Returns the entries written, zeros included.
std::size_t expand(const IdList& list, std::span<std::int32_t> out);
// The stored form (count, then ids) into out; ids that do not fit are cut.
// Returns its size in bytes, 4 * count + 4.
std::size_t storeList(const IdList* list, std::span<std::int32_t> out);
// A new list from a stored form; the count is read as far as the stored
// words go. With filter on, ids without a record are skipped.
IdList loadList(std::span<const std::int32_t> stored, bool filter);
void freeList(IdList& list);
void releaseCatalog();

}  // namespace wavenel
