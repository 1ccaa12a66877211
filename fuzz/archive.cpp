// The flag archive loader on a file of any content, then every lookup the
// program makes on what it loaded: stored files, folders and their
// expansion, the word list.

#include <array>

#include "fuzz_input.h"
#include "library/flag_archive.h"
#include "library/flag_catalog.h"
#include "library/text_pool.h"

using namespace wavenel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::writeInput("flags.archive", data, size);
  loadArchive(path);
  for (int i = 0; i < 8; ++i)
    if (auto bytes = readArchiveFile(i)) fuzz::consume(bytes->size());
  fuzz::consume(static_cast<std::uint64_t>(findArchiveFile("All.png") + 1));
  FolderCursor folders;
  for (std::int32_t id = nextFolder(folders); id != -1; id = nextFolder(folders)) {
    IdList set;
    set.ids.push_back(id);
    std::array<std::int32_t, 4000> out{};
    fuzz::consume(expand(set, out));
    MemberCursor members;
    for (int n = 0; n < 10000 && nextMember(id, members) != -1; ++n) {
    }
  }
  for (std::int32_t word : {0, 1000, 1009, 30000}) fuzz::consume(lookupWord(word) != nullptr);
  catalog().clear();
  archiveFiles().clear();
  textPool().releaseAll();
  return 0;
}
