// The flag archive loader on a file of any content, then every lookup the
// program makes on what it loaded: stored files, folders and their
// expansion, the word list.

#include "catalog_walk.h"
#include "library/flag_archive.h"

using namespace wavenel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::writeInput("flags.archive", data, size);
  loadArchive(path);
  for (int i = 0; i < 8; ++i)
    if (auto bytes = readArchiveFile(i)) fuzz::consume(bytes->size());
  fuzz::consume(static_cast<std::uint64_t>(findArchiveFile("All.png") + 1));
  fuzz::walkCatalogue();
  catalog().clear();
  archiveFiles().clear();
  textPool().releaseAll();
  return 0;
}
