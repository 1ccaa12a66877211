#include "library/flag_archive.h"

#include <cstring>

#include "library/flag_catalog.h"
#include "library_fixture.h"

namespace wavenel::test {
namespace {

using pack::ArchiveWriter;
using pack::Bytes;

class FlagArchiveTest : public LibraryTest {
 protected:
  // A small archive: a head, one flag with its name, and two stored files.
  static ArchiveWriter sample() {
    ArchiveWriter w;
    w.head("Flags");
    w.flag({16, 0, "CAN-National.png", "CAN-National64.png", "CAN-National64.png", "CAN-National16.png",
            {{1000, 31600}}});
    w.words({{0, 1000, 1, "Name"}, word(31600, "Canada")});
    w.file("CAN-National.png", Bytes{1, 2, 3, 4, 5});
    w.file("CAN-National64.png", Bytes{9, 8});
    return w;
  }
};

TEST_F(FlagArchiveTest, StandAloneAndAppendedArchivesGiveTheSameCatalogue) {
  Bytes archive = sample().archive();
  load(archive, "alone.archive");
  ASSERT_EQ(archiveFiles().entries().size(), 2u);
  // The first stored file's chunk follows the head, flag and word chunks.
  ArchiveWriter before = sample();
  const std::int64_t firstChunk = 16 + static_cast<std::int64_t>(before.chunkAreaSize()) - (16 + 64 + 5) - (16 + 64 + 2);
  const std::int64_t aloneOffset = archiveFiles().entries()[0].offset;
  EXPECT_EQ(aloneOffset, firstChunk + 80);
  ASSERT_NE(findRecord(16), nullptr);
  EXPECT_STREQ(findRecord(16)->imageName, "CAN-National.png");
  auto bytes = readArchiveFile(findArchiveFile("can-national.PNG"));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, (Bytes{1, 2, 3, 4, 5}));

  resetLibrary();
  Bytes program(1234, 0x7F);
  load(pack::appendArchive(program, archive), "program");
  ASSERT_EQ(archiveFiles().entries().size(), 2u);
  EXPECT_EQ(archiveFiles().entries()[0].offset, aloneOffset + 1234);
  ASSERT_NE(findRecord(16), nullptr);
  EXPECT_EQ(*readArchiveFile(0), (Bytes{1, 2, 3, 4, 5}));
  EXPECT_EQ(*readArchiveFile(1), (Bytes{9, 8}));
}

TEST_F(FlagArchiveTest, FilesWithoutAnArchiveOrWithANewerVersionLoadNothing) {
  load(Bytes(100, 'x'), "garbage");
  load(Bytes{}, "empty");
  load(sample().archive(1), "version1");
  std::string missing = (dir / "missing").string();
  loadArchive(missing);
  EXPECT_TRUE(catalog().records().empty());
  EXPECT_TRUE(archiveFiles().entries().empty());
}

TEST_F(FlagArchiveTest, TagsAreComparedAsTerminatedStrings) {
  ArchiveWriter w;
  w.chunk("FFOLDER", pack::folderPayload({60001, 0, "All.png", "All.png", "All16.png", {}, {16}}));
  w.chunk("FFOLDERS", pack::folderPayload({60002, 0, "B.png", "B.png", "B16.png", {}, {16}}));
  w.chunk("ffolder", pack::folderPayload({60003, 0, "C.png", "C.png", "C16.png", {}, {16}}));
  load(w.archive());
  EXPECT_NE(findRecord(60001), nullptr);
  EXPECT_EQ(findRecord(60002), nullptr);
  EXPECT_EQ(findRecord(60003), nullptr);
}

TEST_F(FlagArchiveTest, FileLookupIgnoresCaseAndTheFirstMatchWins) {
  ArchiveWriter w;
  w.file("Flag.png", Bytes{1});
  w.file("FLAG.PNG", Bytes{2});
  w.file("Empty.png", Bytes{});
  load(w.archive());
  for (const char* name : {"Flag.png", "FLAG.PNG", "flag.png"}) EXPECT_EQ(findArchiveFile(name), 0) << name;
  EXPECT_EQ(findArchiveFile("Other.png"), -1);
  int empty = findArchiveFile("empty.png");
  ASSERT_EQ(empty, 2);
  EXPECT_EQ(archiveFiles().entries()[2].size, 0);
  ASSERT_TRUE(readArchiveFile(empty));
  EXPECT_TRUE(readArchiveFile(empty)->empty());
  EXPECT_FALSE(readArchiveFile(7));
}

TEST_F(FlagArchiveTest, BytesAfterTheChunkAreaAreNeverReadAsChunks) {
  ArchiveWriter w;
  w.file("In.png", Bytes{1});
  Bytes archive = w.archive();
  ArchiveWriter extra;
  extra.file("After.png", Bytes{2});
  Bytes tail = extra.archive();
  archive.insert(archive.end(), tail.begin() + 16, tail.end());  // chunks beyond the stated area
  load(pack::appendArchive(Bytes(10, 0), archive));
  EXPECT_EQ(findArchiveFile("In.png"), 0);
  EXPECT_EQ(findArchiveFile("After.png"), -1);
}

TEST_F(FlagArchiveTest, AShortHeadStopsLoadingAtThatChunk) {
  ArchiveWriter w;
  w.flag({6, 0, "A.png", "A64.png", "A64.png", "A16.png", {}});
  w.chunk("HEAD", Bytes(57, 0));
  w.flag({7, 0, "B.png", "B64.png", "B64.png", "B16.png", {}});
  load(w.archive());
  EXPECT_NE(findRecord(6), nullptr);
  EXPECT_EQ(findRecord(7), nullptr);
}

TEST_F(FlagArchiveTest, LongPayloadsAreReadToTheLimitAndTheWalkGoesOn) {
  ArchiveWriter w;
  pack::Word big = word(5, std::string(120000, 'a'));
  w.words({word(4, "four"), big});
  w.flag({6, 0, "A.png", "A64.png", "A64.png", "A16.png", {}});
  load(w.archive());
  EXPECT_STREQ(lookupWord(4), "four");
  // The second entry is cut by the limit and so has no terminator: dropped.
  EXPECT_EQ(lookupWord(5), nullptr);
  EXPECT_NE(findRecord(6), nullptr);
}

TEST_F(FlagArchiveTest, TheFileTableNeverGrowsBeyondItsSize) {
  ArchiveWriter w;
  for (int i = 0; i < 2005; ++i) w.file(std::string("f").append(std::to_string(i)).append(".png"), Bytes{});
  load(w.archive());
  EXPECT_EQ(archiveFiles().entries().size(), ArchiveFileTable::kMaxEntries);
  EXPECT_EQ(findArchiveFile("f1999.png"), 1999);
  EXPECT_EQ(findArchiveFile("f2000.png"), -1);
}

// Every prefix of a valid archive, and archives whose lengths lie, load
// without reading past the data or looping (the sanitizer build checks
// the reads).
TEST_F(FlagArchiveTest, DamagedArchivesEndTheWalkCleanly) {
  Bytes archive = sample().archive();
  for (std::size_t cut = 0; cut < archive.size(); ++cut) {
    resetLibrary();
    Bytes part(archive.begin(), archive.begin() + static_cast<std::ptrdiff_t>(cut));
    load(part, "cut");
  }
  struct Lie {
    const char* what;
    std::int32_t length;
  };
  for (Lie lie : {Lie{"negative", -16}, Lie{"backwards", -32}, Lie{"huge", 0x7FFFFFF0}, Lie{"minus one", -1}}) {
    resetLibrary();
    ArchiveWriter w;
    w.file("First.png", Bytes{1});
    Bytes bytes = w.archive();
    Bytes chunk = {'F', 'L', 'A', 'G', 'D', 'A', 'T', 'A', 0, 0, 0, 0};
    pack::put32(chunk, lie.length);
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    std::int32_t area = static_cast<std::int32_t>(bytes.size() - 16 + 64);
    std::memcpy(bytes.data() + 12, &area, 4);
    load(bytes, lie.what);
    EXPECT_EQ(findArchiveFile("First.png"), 0) << lie.what;
  }
  // A FILEDATA whose size claims more than its chunk holds is not entered.
  resetLibrary();
  ArchiveWriter w;
  Bytes payload = pack::filePayload("Liar.png", Bytes{1, 2});
  payload[60] = 0xFF;
  w.chunk("FILEDATA", payload);
  load(w.archive());
  EXPECT_EQ(findArchiveFile("Liar.png"), -1);
}

TEST(TextPoolTest, AFullPoolEndsTheProgramWithCode101) {
  EXPECT_EXIT(
      {
        TextPool pool;
        for (std::size_t i = 0; i <= TextPool::kMaxBlocks; ++i) pool.allocate(1);
      },
      ::testing::ExitedWithCode(101), "");
}

}  // namespace
}  // namespace wavenel::test
