#include <cstdio>
#include <string>
#include <vector>

#include "flagpack/commands.h"
#include "library/flag_archive.h"
#include "library/flag_catalog.h"
#include "library/texts.h"

namespace wavenel::pack {
namespace {

std::string joinPairs(const CatalogRecord& r) {
  std::string out;
  for (std::int32_t i = 0; i < r.pairCount; ++i) {
    const FieldPair& p = r.pairs[static_cast<std::size_t>(i)];
    if (i) out += ',';
    out += std::to_string(p.label) + ':' + std::to_string(p.text);
  }
  return out;
}

template <typename Ids>
std::string joinIds(const Ids& ids) {
  std::string out;
  for (std::int32_t id : ids) {
    if (!out.empty()) out += ',';
    out += std::to_string(id);
  }
  return out;
}

// Titles are stored in code page 1252; a terminal wants UTF-8 unless raw.
void printRecord(CatalogRecord& r, bool raw) {
  bool folder = isFolder(r.id);
  const std::string title = raw ? storedTitle(r) : std::string(recordTitle(r));
  std::printf("%s %d image=%s large=%s medium=%s small=%s title=%s pairs=%s", folder ? "folder" : "flag", r.id,
              r.imageName, r.largeIcon, r.mediumIcon, r.smallIcon, title.c_str(), joinPairs(r).c_str());
  if (folder) std::printf(" members=%s", joinIds(r.members.ids).c_str());
  std::printf("\n");
}

// The expansion of a list holding each folder once, in catalogue order.
std::string expandAll() {
  IdList folders;
  for (const CatalogRecord& r : catalog().records())
    if (isFolder(r.id)) folders.ids.push_back(r.id);
  std::vector<std::int32_t> out(1 << 20);
  std::size_t n = expand(folders, out);
  out.resize(n >= 2 ? n - 2 : 0);
  return joinIds(out);
}

}  // namespace

int listCommand(const std::vector<std::string>& args) {
  const bool raw = !args.empty() && args[0] == "--raw";
  if (args.size() != (raw ? 2u : 1u)) {
    std::fprintf(stderr, "usage: flagpack list [--raw] FILE\n");
    return 2;
  }
  loadArchive(args.back());
  for (const CatalogRecord& r : catalog().records()) printRecord(*findRecord(r.id), raw);
  const auto& files = archiveFiles().entries();
  for (std::size_t i = 0; i < files.size(); ++i)
    std::printf("file %zu %s size=%d offset=%lld\n", i, files[i].name.c_str(), files[i].size,
                static_cast<long long>(files[i].offset));
  std::printf("words %zu\n", catalog().words.size(0));
  std::printf("expand-all %s\n", expandAll().c_str());
  return 0;
}

}  // namespace wavenel::pack
