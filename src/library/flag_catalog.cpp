#include "library/flag_catalog.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace wavenel {
namespace {

// Reads the fields of a record payload in order, never beyond its bytes.
// The block always carries a NUL after its last byte (see TextPool), so a
// text cut off by the end of the payload still ends inside the block.
class PayloadReader {
 public:
  PayloadReader(const char* block, std::size_t length) : at_(block), end_(block + length) {}

  bool int32(std::int32_t& v) {
    if (end_ - at_ < 4) return fail();
    auto b = reinterpret_cast<const unsigned char*>(at_);
    v = static_cast<std::int32_t>(std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                                  std::uint32_t{b[3]} << 24);
    at_ += 4;
    return true;
  }
  bool int16(std::int16_t& v) {
    if (end_ - at_ < 2) return fail();
    auto b = reinterpret_cast<const unsigned char*>(at_);
    v = static_cast<std::int16_t>(std::uint16_t{b[0]} | std::uint16_t{b[1]} << 8);
    at_ += 2;
    return true;
  }
  bool byte(std::uint8_t& v) {
    if (at_ >= end_) return fail();
    v = static_cast<std::uint8_t>(*at_++);
    return true;
  }
  // A NUL-terminated text inside the payload.
  bool text(const char*& v) {
    const void* nul = at_ < end_ ? std::memchr(at_, 0, static_cast<std::size_t>(end_ - at_)) : nullptr;
    if (!nul) return fail();
    v = at_;
    at_ = static_cast<const char*>(nul) + 1;
    return true;
  }
  bool ok() const { return ok_; }

 private:
  bool fail() { return ok_ = false; }
  const char* at_;
  const char* end_;
  bool ok_ = true;
};

// Up to 20 pairs; a record that claims more, or is cut short, is refused.
bool readPairs(PayloadReader& in, CatalogRecord& r) {
  std::int32_t n = 0;
  if (!in.int32(n) || n < 0 || n > kMaxPairs) return false;
  for (std::int32_t i = 0; i < n; ++i)
    if (!in.int32(r.pairs[static_cast<std::size_t>(i)].label) || !in.int32(r.pairs[static_cast<std::size_t>(i)].text))
      return false;
  r.pairCount = n;
  return true;
}

bool contains(const IdList& list, std::int32_t id) {
  return std::find(list.ids.begin(), list.ids.end(), id) != list.ids.end();
}

void enterFlag(CatalogRecord&& r, std::uint8_t mode) {
  CatalogRecord* existing = findRecord(r.id);
  if (mode == 0) {
    if (existing) *existing = std::move(r);
    else appendRecord(std::move(r));
  } else if (mode == 2 && existing) {
    *existing = std::move(r);
  }
}

// Folder merging: members of a new record join those of a folder that
// already has members; a folder without members takes the new record whole
// (rather than a second, shadowed record with the same id).
void enterFolder(CatalogRecord&& r, std::uint8_t mode) {
  if (mode != 0) return;
  CatalogRecord* existing = findRecord(r.id);
  if (!existing) return appendRecord(std::move(r));
  IdList merged = existing->members;
  for (std::int32_t id : r.members.ids)
    if (!contains(merged, id)) merged.ids.push_back(id);
  *existing = std::move(r);
  existing->members = std::move(merged);
}

void expandInto(const IdList& list, std::span<std::int32_t> out, std::size_t& n, std::vector<std::int32_t>& open) {
  for (std::int32_t id : list.ids) {
    if (n + 2 >= out.size()) return;
    if (!isFolder(id)) {
      out[n++] = id;
      continue;
    }
    if (std::find(open.begin(), open.end(), id) != open.end()) continue;  // a cycle
    const CatalogRecord* folder = findRecord(id);
    if (!folder) continue;
    open.push_back(id);
    expandInto(folder->members, out, n, open);
    open.pop_back();
  }
}

}  // namespace

void CatalogRecord::ownImageName(std::string name) {
  ownedImageName_ = std::make_shared<const std::string>(std::move(name));
  imageName = ownedImageName_->c_str();
}

void CatalogRecord::ownTitle(std::string text) {
  ownedTitle_ = std::make_shared<const std::string>(std::move(text));
  title = ownedTitle_->c_str();
}

void WordList::set(int language, std::int32_t id, const char* text) {
  const WordEntry entry{language, id, text};
  setAll({&entry, 1});
}

void WordList::setAll(std::span<const WordEntry> entries) {
  std::array<std::size_t, kLanguages> before;
  for (std::size_t l = 0; l < kLanguages; ++l) before[l] = tables_[l].size();
  std::array<bool, kLanguages> unsorted{};
  for (const WordEntry& e : entries) {
    // Entries for a language outside the 30 tables have nowhere to go.
    if (e.language < 0 || e.language >= kLanguages) continue;
    const auto l = static_cast<std::size_t>(e.language);
    std::vector<Word>& table = tables_[l];
    if (!table.empty() && table.back().id >= e.id) unsorted[l] = true;
    table.push_back({e.id, e.text});
  }
  // Ids in rising order (an archive's usual order) need nothing more.
  // Otherwise the new words are sorted and merged in; both sorts are
  // stable, so of equal ids the one set last comes last and is kept.
  const auto byId = [](const Word& a, const Word& b) { return a.id < b.id; };
  for (std::size_t l = 0; l < kLanguages; ++l) {
    if (!unsorted[l]) continue;
    std::vector<Word>& table = tables_[l];
    const auto middle = table.begin() + static_cast<std::ptrdiff_t>(before[l]);
    std::stable_sort(middle, table.end(), byId);
    std::inplace_merge(table.begin(), middle, table.end(), byId);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
      if (kept > 0 && table[kept - 1].id == table[i].id) table[kept - 1] = table[i];
      else table[kept++] = table[i];
    }
    table.resize(kept);
  }
}

const char* WordList::lookup(std::int32_t id) const { return lookup(0, id); }

const char* WordList::lookup(int language, std::int32_t id) const {
  if (language < 0 || language >= kLanguages) return nullptr;
  const std::vector<Word>& table = tables_[static_cast<std::size_t>(language)];
  auto it = std::lower_bound(table.begin(), table.end(), id, [](const Word& w, std::int32_t v) { return w.id < v; });
  return it == table.end() || it->id != id ? nullptr : it->text;
}

int WordList::languageOf(const std::string& code) const {
  if (code.empty()) return -1;
  const std::string alone = code.substr(0, code.find('_'));
  int found = -1;
  for (int language = 1; language < kLanguages; ++language) {
    const char* named = lookup(language, kLanguageCodeWord);
    if (named && code == named) return language;
    if (named && alone == named && found < 0) found = language;
  }
  return found;
}

std::size_t WordList::size(int language) const {
  return language < 0 || language >= kLanguages ? 0 : tables_[static_cast<std::size_t>(language)].size();
}

void WordList::clear() {
  for (auto& t : tables_) t.clear();
}

CatalogRecord* FlagCatalog::find(std::int32_t id) {
  auto it = index_.find(id);
  return it == index_.end() ? nullptr : &*it->second.first;
}

void FlagCatalog::append(CatalogRecord record) {
  const std::int32_t id = record.id;
  records_.push_back(std::move(record));
  Entry& entry = index_[id];
  if (entry.count++ == 0) entry.first = std::prev(records_.end());
}

bool FlagCatalog::unlink(std::int32_t id) {
  auto found = index_.find(id);
  if (found == index_.end()) return false;
  Entry& entry = found->second;
  auto next = records_.erase(entry.first);
  if (--entry.count == 0) {
    index_.erase(found);
    return true;
  }
  // A later record with the same id becomes the one found.
  entry.first = std::find_if(next, records_.end(), [id](const CatalogRecord& r) { return r.id == id; });
  return true;
}

void FlagCatalog::clearRecords() {
  records_.clear();
  index_.clear();
}

void FlagCatalog::clear() {
  clearRecords();
  words.clear();
  flagSet.ids.clear();
}

FlagCatalog& catalog() {
  static FlagCatalog instance;
  return instance;
}

bool checkHead(const char*, std::size_t length) { return length >= 58; }

// A record cut short or with more than 20 pairs is dropped whole.
void parseFlagData(const char* block, std::size_t length) {
  PayloadReader in(block, length);
  CatalogRecord r;
  std::uint8_t mode = 0;
  if (!in.int32(r.id) || !in.byte(mode) || !in.text(r.imageName) || !in.text(r.largeIcon) ||
      !in.text(r.mediumIcon) || !in.text(r.smallIcon) || !readPairs(in, r))
    return;
  enterFlag(std::move(r), mode);
}

void parseFolder(const char* block, std::size_t length) {
  PayloadReader in(block, length);
  CatalogRecord r;
  std::uint8_t mode = 0;
  std::int32_t count = 0;
  if (!in.int32(r.id) || !in.byte(mode) || !in.text(r.largeIcon) || !in.text(r.mediumIcon) ||
      !in.text(r.smallIcon) || !readPairs(in, r) || !in.int32(count) || count < 0)
    return;
  r.imageName = r.largeIcon;
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t id = 0;
    if (!in.int32(id)) return;
    r.members.ids.push_back(id);
  }
  enterFolder(std::move(r), mode);
}

// Entries are taken up to the first one cut short.
void parseWordList(const char* block, std::size_t length) {
  PayloadReader in(block, length);
  std::int32_t count = 0;
  if (!in.int32(count)) return;
  // An entry takes at least 9 bytes, whatever the count claims.
  std::vector<WordEntry> entries;
  entries.reserve(std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), length / 9));
  for (std::int32_t i = 0; i < count; ++i) {
    std::int16_t language = 0, kind = 0;
    std::int32_t id = 0;
    const char* text = nullptr;
    if (!in.int16(language) || !in.int32(id) || !in.int16(kind) || !in.text(text)) break;
    entries.push_back({language, id, text});
  }
  catalog().words.setAll(entries);
}

CatalogRecord* findRecord(std::int32_t id) { return catalog().find(id); }

void appendRecord(CatalogRecord record) { catalog().append(std::move(record)); }

bool unlinkRecord(std::int32_t id) { return catalog().unlink(id); }

const char* lookupWord(std::int32_t wordId) { return catalog().words.lookup(wordId); }

std::int32_t nextFolder(FolderCursor& cursor) {
  const auto& records = catalog().records();
  auto it = cursor ? std::next(*cursor) : records.begin();
  for (; it != records.end(); ++it) {
    if (isFolder(it->id)) {
      cursor = it;
      return it->id;
    }
  }
  cursor.reset();
  return -1;
}

std::int32_t nextMember(std::int32_t folderId, MemberCursor& cursor) {
  const CatalogRecord* folder = findRecord(folderId);
  if (!folder) {
    cursor.reset();
    return -1;
  }
  auto it = cursor ? std::next(*cursor) : folder->members.ids.begin();
  if (it == folder->members.ids.end()) {
    cursor.reset();
    return -1;
  }
  cursor = it;
  return *it;
}

std::int32_t nextInSet(SetCursor& cursor) {
  auto& ids = catalog().flagSet.ids;
  auto it = cursor ? std::next(*cursor) : ids.begin();
  if (it == ids.end()) {
    cursor.reset();
    return -1;
  }
  cursor = it;
  return *it;
}

SetCursor insertInSet(std::int32_t id, SetCursor before) {
  auto& ids = catalog().flagSet.ids;
  return ids.insert(before ? *before : ids.end(), id);
}

SetCursor removeFromSet(SetCursor entry) {
  if (!entry) return std::nullopt;
  auto& ids = catalog().flagSet.ids;
  bool first = *entry == ids.begin();
  auto after = ids.erase(*entry);
  if (first) return after == ids.end() ? SetCursor() : SetCursor(after);
  return std::prev(after);
}

std::size_t expand(const IdList& list, std::span<std::int32_t> out) {
  if (out.size() < 2) return 0;
  std::size_t n = 0;
  std::vector<std::int32_t> open;
  expandInto(list, out, n, open);
  out[n++] = 0;
  out[n++] = 0;
  return n;
}

std::size_t storeList(const IdList* list, std::span<std::int32_t> out) {
  if (out.empty()) return 0;
  std::size_t count = 0;
  if (list)
    for (std::int32_t id : list->ids) {
      if (count + 1 >= out.size()) break;
      out[++count] = id;
    }
  out[0] = static_cast<std::int32_t>(count);
  return 4 * count + 4;
}

IdList loadList(std::span<const std::int32_t> stored, bool filter) {
  IdList list;
  if (stored.empty() || stored[0] <= 0) return list;
  std::size_t count = std::min(static_cast<std::size_t>(stored[0]), stored.size() - 1);
  for (std::size_t i = 1; i <= count; ++i) {
    std::int32_t id = stored[i];
    if (filter && !findRecord(id)) continue;
    list.ids.push_back(id);
  }
  return list;
}

void freeList(IdList& list) { list.ids.clear(); }

void releaseCatalog() {
  catalog().clearRecords();
  catalog().words.clear();
}

}  // namespace wavenel
