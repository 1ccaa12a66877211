// The catalogue's parseFlagData on a payload of any content, as the archive
// loader hands it over (a pool block of the bytes read), twice so that the
// merge rules meet a record of the same id; then the lookups on the result.

#include <array>
#include <cstring>

#include "fuzz_input.h"
#include "library/flag_catalog.h"
#include "library/text_pool.h"

using namespace wavenel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (int round = 0; round < 2; ++round) {
    char* block = textPool().allocate(size);
    if (size) std::memcpy(block, data, size);
    parseFlagData(block, size);
  }
  FolderCursor folders;
  for (std::int32_t id = nextFolder(folders); id != -1; id = nextFolder(folders)) {
    IdList set;
    set.ids.push_back(id);
    std::array<std::int32_t, 4000> out{};
    fuzz::consume(expand(set, out));
  }
  for (const CatalogRecord& r : catalog().records) {
    if (const CatalogRecord* found = findRecord(r.id)) fuzz::consume(found->imageName ? std::strlen(found->imageName) : 0);
  }
  for (std::int32_t word : {0, 1000, 1009, 30000}) {
    if (const char* text = lookupWord(word)) fuzz::consume(std::strlen(text));
  }
  catalog().clear();
  textPool().releaseAll();
  return 0;
}
