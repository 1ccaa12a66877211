#include "library/flag_catalog.h"

#include <array>
#include <vector>

#include "library_fixture.h"

namespace wavenel::test {
namespace {

using pack::ArchiveWriter;
using pack::FlagEntry;
using pack::FolderEntry;

std::vector<std::int32_t> ids(const IdList& list) { return {list.ids.begin(), list.ids.end()}; }

FlagEntry flag(std::int32_t id, std::uint8_t mode, const std::string& image) {
  return {id, mode, image, image + "64", image + "64", image + "16", {{1000, 30000 + 100 * id}}};
}

FolderEntry folder(std::int32_t id, std::vector<std::int32_t> members, const std::string& icon = "F.png") {
  return {id, 0, icon, icon, icon, {{1000, 30000 + 100 * id}}, std::move(members)};
}

class FlagCatalogTest : public LibraryTest {};

TEST_F(FlagCatalogTest, FlagMergeModes) {
  ArchiveWriter w;
  w.flag(flag(6, 0, "First.png"));
  w.flag(flag(7, 0, "Seven.png"));
  w.flag(flag(6, 0, "Second.png"));  // replaces 6 in place
  w.flag(flag(8, 1, "Never.png"));   // not entered
  w.flag(flag(9, 2, "Nobody.png"));  // nothing to replace
  w.flag(flag(7, 2, "SevenToo.png"));
  w.flag(flag(10, 5, "Unknown.png"));
  load(w.archive());
  ASSERT_EQ(catalog().records().size(), 2u);
  EXPECT_EQ(catalog().records().front().id, 6);
  EXPECT_STREQ(findRecord(6)->imageName, "Second.png");
  EXPECT_STREQ(findRecord(7)->imageName, "SevenToo.png");
  for (std::int32_t id : {8, 9, 10}) EXPECT_EQ(findRecord(id), nullptr) << id;
}

TEST_F(FlagCatalogTest, FoldersMergeTheirMembers) {
  ArchiveWriter w;
  w.folder(folder(60008, {1, 2}, "Old.png"));
  w.folder(folder(60008, {2, 3}, "New.png"));
  w.folder(folder(64001, {}, "Photos.png"));
  w.folder(folder(64001, {5}, "Photos2.png"));  // an empty folder takes the new record whole
  load(w.archive());
  ASSERT_EQ(catalog().records().size(), 2u);
  EXPECT_EQ(ids(findRecord(60008)->members), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_STREQ(findRecord(60008)->largeIcon, "New.png");
  EXPECT_STREQ(findRecord(60008)->imageName, "New.png");
  EXPECT_EQ(ids(findRecord(64001)->members), (std::vector<std::int32_t>{5}));
}

TEST_F(FlagCatalogTest, RecordsThatDoNotFitAreDropped) {
  ArchiveWriter w;
  FlagEntry many = flag(6, 0, "Many.png");
  many.pairs.assign(21, {1000, 1});
  w.flag(many);
  pack::Bytes cut = pack::flagPayload(flag(7, 0, "Cut.png"));
  cut.resize(cut.size() - 3);
  w.chunk("FLAGDATA", cut);
  pack::Bytes noNul = pack::flagPayload(flag(8, 0, "X.png"));
  noNul.resize(7);  // the image name runs to the end of the payload
  w.chunk("FLAGDATA", noNul);
  w.words({{31, 5, 2, "nowhere"}, {-1, 6, 2, "nowhere"}, word(7, "seven")});
  FlagEntry twenty = flag(9, 0, "Twenty.png");
  twenty.pairs.assign(20, {1000, 1});
  w.flag(twenty);
  load(w.archive());
  EXPECT_EQ(findRecord(6), nullptr);
  EXPECT_EQ(findRecord(7), nullptr);
  EXPECT_EQ(findRecord(8), nullptr);
  ASSERT_NE(findRecord(9), nullptr);
  EXPECT_EQ(findRecord(9)->pairCount, 20);
  EXPECT_EQ(lookupWord(5), nullptr);
  EXPECT_STREQ(lookupWord(7), "seven");
}

// Words come in any order and may repeat an id, within a list and across
// lists: the one met last wins, and each id counts once.
TEST_F(FlagCatalogTest, TheLastWordWithAnIdWins) {
  ArchiveWriter w;
  w.words({word(9, "nine"), word(3, "three"), word(9, "nine again"), word(5, "five"), {1, 3, 2, "drei"}});
  w.words({word(4, "four"), word(3, "three again"), word(12, "twelve"), word(4, "four again")});
  load(w.archive());
  const std::pair<std::int32_t, const char*> expected[] = {
      {3, "three again"}, {4, "four again"}, {5, "five"}, {9, "nine again"}, {12, "twelve"}};
  for (const auto& [id, text] : expected) EXPECT_STREQ(lookupWord(id), text) << id;
  EXPECT_EQ(lookupWord(6), nullptr);
  EXPECT_EQ(catalog().words.size(0), 5u);
  EXPECT_EQ(catalog().words.size(1), 1u);
}

TEST_F(FlagCatalogTest, ExpandFlattensFoldersAndEndsWithTwoZeros) {
  ArchiveWriter w;
  w.folder(folder(60008, {16, 46, 92}));
  w.folder(folder(60009, {60009, 60010, 5}));  // contains itself
  w.folder(folder(60010, {60009, 6}));         // and closes a cycle
  load(w.archive());
  std::array<std::int32_t, 16> out{};
  IdList set{{60008, 16}};
  ASSERT_EQ(expand(set, out), 6u);
  EXPECT_EQ(std::vector<std::int32_t>(out.begin(), out.begin() + 6), (std::vector<std::int32_t>{16, 46, 92, 16, 0, 0}));

  IdList cyclic{{60009, 60077}};  // 60077 has no record
  std::size_t n = expand(cyclic, out);
  EXPECT_EQ(std::vector<std::int32_t>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)),
            (std::vector<std::int32_t>{6, 5, 0, 0}));

  std::array<std::int32_t, 4> small{};
  EXPECT_EQ(expand(set, small), 4u);
  EXPECT_EQ(small, (std::array<std::int32_t, 4>{16, 46, 0, 0}));
}

TEST_F(FlagCatalogTest, StoredListsRoundTripAndFilterUnknownIds) {
  ArchiveWriter w;
  w.flag(flag(16, 0, "A.png"));
  w.flag(flag(46, 0, "B.png"));
  load(w.archive());
  const std::int32_t stored[] = {4, 3, 99999, 16, 46};
  EXPECT_EQ(ids(loadList(stored, true)), (std::vector<std::int32_t>{16, 46}));
  EXPECT_EQ(ids(loadList(stored, false)), (std::vector<std::int32_t>{3, 99999, 16, 46}));
  w.flag(flag(3, 0, "C.png"));
  resetLibrary();
  load(w.archive());
  EXPECT_EQ(ids(loadList(stored, true)), (std::vector<std::int32_t>{3, 16, 46}));

  const std::int32_t overstated[] = {50, 16, 46};  // a count beyond its words
  EXPECT_EQ(ids(loadList(overstated, false)), (std::vector<std::int32_t>{16, 46}));
  const std::int32_t none[] = {0};
  EXPECT_TRUE(loadList(none, false).ids.empty());

  std::array<std::int32_t, 4> out{};
  EXPECT_EQ(storeList(nullptr, out), 4u);
  EXPECT_EQ(out[0], 0);
  IdList five{{1, 2, 3, 4, 5}};
  EXPECT_EQ(storeList(&five, out), 16u);  // cut to the three ids that fit
  EXPECT_EQ(out, (std::array<std::int32_t, 4>{3, 1, 2, 3}));
}

TEST_F(FlagCatalogTest, IteratorsWalkFoldersMembersAndTheSet) {
  ArchiveWriter w;
  w.flag(flag(16, 0, "A.png"));
  for (std::int32_t id : {60001, 64001, 60007, 60008}) w.folder(folder(id, {16, 46}));
  load(w.archive());
  FolderCursor folders;
  std::vector<std::int32_t> seen;
  for (std::int32_t id; (id = nextFolder(folders)) != -1;) seen.push_back(id);
  EXPECT_EQ(seen, (std::vector<std::int32_t>{60001, 64001, 60007, 60008}));
  EXPECT_FALSE(folders);

  MemberCursor members;
  EXPECT_EQ(nextMember(60007, members), 16);
  EXPECT_EQ(nextMember(60007, members), 46);
  EXPECT_EQ(nextMember(60007, members), -1);
  EXPECT_EQ(nextMember(12345, members), -1);

  SetCursor last = insertInSet(3, std::nullopt);
  SetCursor first = insertInSet(1, last);
  insertInSet(2, last);
  EXPECT_EQ(ids(catalog().flagSet), (std::vector<std::int32_t>{1, 2, 3}));
  SetCursor after = removeFromSet(first);
  ASSERT_TRUE(after);
  EXPECT_EQ(**after, 2);
  EXPECT_EQ(**removeFromSet(last), 2);  // the entry before it
  SetCursor walk;
  EXPECT_EQ(nextInSet(walk), 2);
  EXPECT_EQ(nextInSet(walk), -1);
  EXPECT_FALSE(removeFromSet(removeFromSet(after)));
}

TEST_F(FlagCatalogTest, PhotosAppendAndUnlink) {
  CatalogRecord photo;
  photo.id = 1000;
  photo.ownImageName("/home/u/MyPhotos/sea.jpg");
  photo.ownTitle("sea.jpg (640x480x24)");
  appendRecord(std::move(photo));
  CatalogRecord* r = findRecord(1000);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->imageName, "/home/u/MyPhotos/sea.jpg");
  EXPECT_STREQ(r->title, "sea.jpg (640x480x24)");
  EXPECT_TRUE(unlinkRecord(1000));
  EXPECT_FALSE(unlinkRecord(1000));
}

// Two records with one id: the first is found and taken out first, then
// the second stands in for it; the catalogue keeps its order throughout.
TEST_F(FlagCatalogTest, OfTwoRecordsWithOneIdTheFirstIsFoundUntilItIsTakenOut) {
  for (const char* name : {"first.png", "other.png", "second.png"}) {
    CatalogRecord r;
    r.id = std::string_view(name) == "other.png" ? 7 : 1000;
    r.ownImageName(name);
    appendRecord(std::move(r));
  }
  EXPECT_STREQ(findRecord(1000)->imageName, "first.png");
  EXPECT_TRUE(unlinkRecord(1000));
  EXPECT_STREQ(findRecord(1000)->imageName, "second.png");
  EXPECT_EQ(catalog().records().front().id, 7);
  EXPECT_TRUE(unlinkRecord(1000));
  EXPECT_EQ(findRecord(1000), nullptr);
  EXPECT_FALSE(unlinkRecord(1000));
  EXPECT_STREQ(findRecord(7)->imageName, "other.png");
}

}  // namespace
}  // namespace wavenel::test
