#pragma once
// What the catalogue's fuzz targets share: every lookup the program makes
// on what was loaded (folders and their expansion, members, records, the
// word list), and a chunk parser run twice on one payload.

#include <array>
#include <cstring>

#include "fuzz_input.h"
#include "library/flag_catalog.h"
#include "library/text_pool.h"

namespace wavenel::fuzz {

inline void walkCatalogue() {
  FolderCursor folders;
  for (std::int32_t id = nextFolder(folders); id != -1; id = nextFolder(folders)) {
    IdList set;
    set.ids.push_back(id);
    std::array<std::int32_t, 4000> out{};
    consume(expand(set, out));
    MemberCursor members;
    for (int n = 0; n < 10000 && nextMember(id, members) != -1; ++n) {
    }
  }
  for (const CatalogRecord& r : catalog().records()) {
    if (const CatalogRecord* found = findRecord(r.id)) consume(found->imageName ? std::strlen(found->imageName) : 0);
  }
  for (std::int32_t word : {0, 1000, 1009, 30000}) {
    if (const char* text = lookupWord(word)) consume(std::strlen(text));
  }
}

// The payload as the archive loader hands it over (a pool block of the bytes
// read), twice so that the merge rules meet a record of the same id.
inline int parseTwiceAndWalk(void (*parse)(const char*, std::size_t), const std::uint8_t* data, std::size_t size) {
  for (int round = 0; round < 2; ++round) {
    char* block = textPool().allocate(size);
    if (size) std::memcpy(block, data, size);
    parse(block, size);
  }
  walkCatalogue();
  catalog().clear();
  textPool().releaseAll();
  return 0;
}

}  // namespace wavenel::fuzz
