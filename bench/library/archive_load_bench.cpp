// Loading an archive of 1000 stored files and 300 records, against reading
// the same file's bytes once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "flagpack/archive_writer.h"
#include "library/flag_archive.h"
#include "library/flag_catalog.h"
#include "library/text_pool.h"
#include "support/temp_dir.h"

namespace wavenel {
namespace {

struct ArchiveFile {
  test::TempDir dir;
  std::string path = (dir / "flags.archive").string();

  ArchiveFile() {
    pack::ArchiveWriter w;
    w.head("Flags");
    std::vector<pack::Word> words;
    for (int id = 1; id <= 290; ++id) {
      std::string name = "Flag" + std::to_string(id);
      w.flag({id, 0, name + ".png", name + "64.png", name + "64.png", name + "16.png",
              {{1000, 30000 + 100 * id}, {1002, 30002 + 100 * id}}});
      words.push_back({0, 30000 + 100 * id, 2, "The flag of " + name});
      words.push_back({0, 30002 + 100 * id, 2, "Capital " + name});
    }
    w.words(words);
    for (int f = 0; f < 9; ++f) {
      std::vector<std::int32_t> members;
      for (int id = 1 + f; id <= 290; id += 9) members.push_back(id);
      w.folder({60001 + f, 0, "Folder.png", "Folder.png", "Folder16.png", {{1000, 6000000 + f}}, members});
    }
    for (int i = 0; i < 1000; ++i) w.file("File" + std::to_string(i) + ".png", pack::Bytes(2000, 0x55));
    test::writeFile(path, w.archive());
  }
};

void resetLibrary() {
  catalog().clear();
  archiveFiles().clear();
  textPool().releaseAll();
}

void BM_LoadArchive(benchmark::State& state) {
  ArchiveFile file;
  for (auto _ : state) {
    resetLibrary();
    loadArchive(file.path);
    benchmark::DoNotOptimize(archiveFiles().entries().size());
  }
  resetLibrary();
}
BENCHMARK(BM_LoadArchive)->Unit(benchmark::kMicrosecond);

void BM_ReadFileOnce(benchmark::State& state) {
  ArchiveFile file;
  std::vector<char> bytes(4 << 20);
  for (auto _ : state) {
    std::FILE* f = std::fopen(file.path.c_str(), "rb");
    std::size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_ReadFileOnce)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wavenel

BENCHMARK_MAIN();
