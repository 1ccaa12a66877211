#include "photos/photo_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "image/image_fixtures.h"
#include "image/image_test_support.h"
#include "image/photo_fixtures.h"
#include "library/text_pool.h"
#include "library/library_fixture.h"
#include "platform/file_access.h"
#include "platform/paths.h"

namespace wavenel::test {
namespace {
namespace fs = std::filesystem;

ImageBytes smallPng(int width, int height) {
  PngPicture p{width, height, PNG_COLOR_TYPE_PALETTE, 8, false, {{1, 2, 3}}};
  for (int y = 0; y < height; ++y) p.rows.push_back(ImageBytes(static_cast<std::size_t>(width), 0));
  return encodePng(p);
}

ImageBytes smallJpeg(int width, int height) { return encodeJpeg(solidJpeg(width, height, {90, 80, 70}, JCS_RGB)); }

// Records what the Flags page's list would show.
class RecordingView : public PhotoListView {
 public:
  void deleteAllItems() override { items.clear(); }
  void insertItem(int index, const std::string& text, std::int32_t data) override {
    items.insert(items.begin() + index, {text, data});
  }
  std::vector<std::pair<std::string, std::int32_t>> items;
};

class PhotoFolderTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    clearPhotos();
    CatalogRecord myPhotos;
    myPhotos.id = kFolderMyPhotos;
    appendRecord(std::move(myPhotos));
    setPhotoListView(&view);
  }
  void TearDown() override {
    setPhotoListView(nullptr);
    clearPhotos();
    LibraryTest::TearDown();
  }

  // Files made one after another, so that their creation times rise.
  void create(const std::string& name, const ImageBytes& bytes) {
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    writeFile(folder() + "/" + name, bytes);
  }
  std::string folder() const { return (dir / "MyPhotos").string(); }
  std::string titleOf(std::int32_t id) const {
    const CatalogRecord* r = findRecord(id);
    return r && r->title ? r->title : "(none)";
  }
  std::vector<std::int32_t> members() const {
    const CatalogRecord* f = findRecord(kFolderMyPhotos);
    return std::vector<std::int32_t>(f->members.ids.begin(), f->members.ids.end());
  }
  std::size_t photoRecords() const {
    std::size_t n = 0;
    for (const CatalogRecord& r : catalog().records()) n += (r.id >= kFirstPhotoId && r.id < 60000) ? 1 : 0;
    return n;
  }

  RecordingView view;
};

TEST(PhotoRanking, EarliestFirstAndLastListedAmongEqualTimes) {
  const std::int64_t h9 = 9, h10 = 10, h11 = 11;
  EXPECT_EQ(rankByCreationTime({h10, h9, h11}), (std::vector<std::size_t>{1, 0, 2}));
  EXPECT_EQ(rankByCreationTime({5, 5, 3, 5}), (std::vector<std::size_t>{2, 3, 1, 0}));
  EXPECT_TRUE(rankByCreationTime({}).empty());
}

TEST_F(PhotoFolderTest, ScanRanksByCreationTimeAndTitlesEachFile) {
  fs::create_directories(folder());
  create("b.jpg", smallJpeg(8, 6));     // 09:00
  create("a.png", smallPng(4, 3));      // 10:00
  create("c.Png", smallPng(2, 2));      // 11:00; not ".PNG" or ".png": probed as a JPEG
  create("d.txt", ImageBytes(30, 7));   // unreadable, still a photo
  create("long.jpeg", smallJpeg(2, 2));  // a four-letter extension is not listed
  create("noext", smallJpeg(2, 2));
  fs::create_directory(folder() + "/dir.png");

  scanPhotos(folder());
  ASSERT_EQ(photos().table.size(), 4u);
  EXPECT_EQ(titleOf(1000), "b.jpg (8x6x24)");
  EXPECT_EQ(titleOf(1001), "a.png (4x3x8)");
  EXPECT_EQ(titleOf(1002), "c.Png (0x0x0)");
  EXPECT_EQ(titleOf(1003), "d.txt (0x0x0)");
  EXPECT_EQ(members(), (std::vector<std::int32_t>{1000, 1001, 1002, 1003}));
  EXPECT_EQ(std::vector<std::int32_t>(photos().list.ids.begin(), photos().list.ids.end()), members());

  const CatalogRecord* a = findRecord(1001);
  EXPECT_STREQ(a->imageName, (folder() + "/a.png").c_str());
  EXPECT_STREQ(a->information, "");
  EXPECT_STREQ(a->largeIcon, "Spectrum.png");
  EXPECT_STREQ(a->smallIcon, "Spectrum.png");
  EXPECT_EQ(a->pairCount, 0);

  // The Flags page lists by id: the earliest photo first.
  ASSERT_EQ(view.items.size(), 4u);
  EXPECT_EQ(view.items[0], (std::pair<std::string, std::int32_t>{"b.jpg (8x6x24)", 1000}));
  EXPECT_EQ(view.items[3].second, 1003);
}

// Phones save HEIC (a picture taken sideways says in the file how to turn
// it), browsers WebP, sometimes under a name of another kind: each is
// known by its bytes and titled with its size as shown.
TEST_F(PhotoFolderTest, PhotosAsPhonesAndBrowsersSaveThemAreListedWithTheirSizes) {
  fs::create_directories(folder());
  const RgbPicture picture(40, 30, [](int x, int) { return RgbPixel{static_cast<std::uint8_t>(x), 90, 200}; });
  create("IMG_0001.HEIC", encodeHeif(picture.turnedAnticlockwise(), heif_compression_HEVC, Orientation::TurnClockwise));
  create("cat.avif", encodeHeif(picture, heif_compression_AV1, Orientation::Upright, true));
  create("page.webp", encodeWebp(picture, false));
  create("saved.jpg", encodeWebp(picture, true));
  create("broken.heic", ImageBytes{0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0, 'm', 'i', 'f', '1'});
  create("notes.text", ImageBytes{1, 2, 3});
  scanPhotos(folder());
  ASSERT_EQ(photos().table.size(), 5u);
  EXPECT_EQ(titleOf(1000), "IMG_0001.HEIC (40x30x24)");
  EXPECT_EQ(titleOf(1001), "cat.avif (40x30x32)");
  EXPECT_EQ(titleOf(1002), "page.webp (40x30x24)");
  EXPECT_EQ(titleOf(1003), "saved.jpg (40x30x24)");
  EXPECT_EQ(titleOf(1004), "broken.heic (0x0x0)");
}

// A link counts as what it points to; a FIFO is no photo and is never
// waited on. The time is the one of the file opened for the title.
TEST_F(PhotoFolderTest, LinksCountAsTheirTargetsAndOnlyRegularFilesArePhotos) {
  fs::create_directories(folder());
  create("real.png", smallPng(5, 4));
  fs::create_directory(folder() + "/sub.png");
  fs::create_symlink(folder() + "/real.png", folder() + "/link.png");
  fs::create_symlink(folder() + "/sub.png", folder() + "/dirlink.png");
  fs::create_symlink(folder() + "/gone.png", folder() + "/dangling.png");
  ASSERT_EQ(mkfifo((folder() + "/pipe.png").c_str(), 0600), 0);

  scanPhotos(folder());
  ASSERT_EQ(photos().table.size(), 2u);
  EXPECT_EQ(photos().table[0].title, "link.png (5x4x8)");
  EXPECT_EQ(photos().table[1].title, "real.png (5x4x8)");
  for (const Photo& p : photos().table) EXPECT_EQ(p.creationTime, fileCreationTime(p.path)) << p.path;
}

TEST_F(PhotoFolderTest, MissingFolderIsCreatedAndGivesNoPhotos) {
  scanPhotos(folder());
  EXPECT_TRUE(fs::is_directory(folder()));
  EXPECT_TRUE(photos().table.empty());
  EXPECT_TRUE(members().empty());
}

TEST_F(PhotoFolderTest, RemovingTheFirstMovesTheOthersDown) {
  fs::create_directories(folder());
  create("x.png", smallPng(1, 1));
  create("y.png", smallPng(2, 1));
  create("z.png", smallPng(3, 1));
  scanPhotos(folder());
  removePhoto(1000, folder());
  EXPECT_FALSE(fs::exists(folder() + "/x.png"));
  EXPECT_EQ(titleOf(1000), "y.png (2x1x8)");
  EXPECT_EQ(titleOf(1001), "z.png (3x1x8)");
  EXPECT_EQ(findRecord(1002), nullptr);
  EXPECT_EQ(photoRecords(), 2u);
  EXPECT_EQ(members(), (std::vector<std::int32_t>{1000, 1001}));
  EXPECT_EQ(view.items.size(), 2u);

  const std::size_t before = catalog().records().size();
  removePhoto(4242, folder());  // no such record: nothing happens
  EXPECT_EQ(catalog().records().size(), before);
}

TEST_F(PhotoFolderTest, RemoveNeverDeletesOutsideThePhotoFolder) {
  fs::create_directories(folder());
  const fs::path outside = dir / "keep.png";
  writeFile(outside, smallPng(1, 1));
  for (const std::string& name : {outside.string(), folder() + "/../keep.png", std::string("keep.png")}) {
    CatalogRecord flag;
    flag.id = 250;
    flag.ownImageName(name);
    appendRecord(std::move(flag));
    {
      ScopedWorkingDirectory cwd(dir.path());  // "keep.png" names the file outside
      removePhoto(250, folder());
    }
    EXPECT_TRUE(fs::exists(outside)) << name;
    unlinkRecord(250);
  }
}

TEST_F(PhotoFolderTest, AddCopiesChosenFilesAndRescans) {
  fs::create_directories(folder());
  const fs::path source = dir / "source";
  fs::create_directories(source / "sub");
  writeFile(source / "one.png", smallPng(5, 5));
  writeFile(source / "two.jpg", smallJpeg(6, 6));
  writeFile(source / "three.png", smallPng(7, 7));
  writeFile(source / "sub" / "deep.png", smallPng(1, 1));
  writeFile(dir / "escape.png", smallPng(1, 1));
  create("two.jpg", smallPng(1, 1));  // replaced by the chosen file of the same name

  PhotoChooserRequest asked;
  addPhotos(folder(), [&](const PhotoChooserRequest& r) {
    asked = r;
    return std::vector<std::string>{(source / "one.png").string()};
  });
  EXPECT_EQ(asked.filterName, "Pictures");
  EXPECT_EQ(asked.filterPattern, "*.JPG;*.PNG;*.HEIC;*.HEIF;*.AVIF;*.WEBP");
  EXPECT_TRUE(asked.multipleFiles);
  EXPECT_TRUE(fs::exists(folder() + "/one.png"));
  EXPECT_EQ(photos().table.size(), 2u);

  addPhotos(folder(), [&](const PhotoChooserRequest&) {
    return std::vector<std::string>{source.string(), "two.jpg", "three.png", "sub/deep.png", "../escape.png", ".."};
  });
  EXPECT_EQ(readFile(folder() + "/two.jpg"), readFile(source / "two.jpg"));
  EXPECT_TRUE(fs::exists(folder() + "/three.png"));
  EXPECT_FALSE(fs::exists(folder() + "/deep.png"));
  EXPECT_FALSE(fs::exists(folder() + "/escape.png"));
  EXPECT_FALSE(fs::exists(dir / "MyPhotos" / "sub"));
  EXPECT_EQ(photos().table.size(), 3u);
  std::vector<std::string> titles;
  for (const Photo& p : photos().table) titles.push_back(p.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"one.png (5x5x8)", "three.png (7x7x8)", "two.jpg (6x6x24)"}));

  view.items.clear();
  addPhotos(folder(), [](const PhotoChooserRequest&) { return std::vector<std::string>{}; });  // cancelled
  EXPECT_TRUE(view.items.empty());
  EXPECT_EQ(photos().table.size(), 3u);
}

TEST_F(PhotoFolderTest, AddingAFileOntoItselfKeepsIt) {
  fs::create_directories(folder());
  create("same.png", smallPng(3, 3));
  const ImageBytes before = readFile(folder() + "/same.png");
  addPhotos(folder(), [&](const PhotoChooserRequest&) { return std::vector<std::string>{folder() + "/same.png"}; });
  EXPECT_EQ(readFile(folder() + "/same.png"), before);
  EXPECT_EQ(titleOf(1000), "same.png (3x3x8)");
}

TEST_F(PhotoFolderTest, TakesTheFirstFiveHundredListedAndRescansKeepTheCatalogueSteady) {
  fs::create_directories(folder());
  for (int i = 0; i < 503; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%03d.jpg", i);
    writeFile(folder() + "/" + name, ImageBytes{1, 2, 3});
  }
  RecordingView view;
  setPhotoListView(&view);
  scanPhotos(folder());
  setPhotoListView(nullptr);
  ASSERT_EQ(photos().table.size(), kMaxPhotos);
  EXPECT_EQ(photos().table.back().title, "p499.jpg (0x0x0)");
  EXPECT_EQ(members().size(), kMaxPhotos);
  EXPECT_EQ(members().back(), 1499);
  // The list says how many were left out, on a last line that is no photo.
  ASSERT_EQ(view.items.size(), kMaxPhotos + 1);
  EXPECT_EQ(view.items.back(),
            (std::pair<std::string, std::int32_t>{"3 more pictures are left out: only the first 500 are taken", 0}));

  const std::size_t records = catalog().records().size();
  const std::size_t blocks = textPool().blockCount();
  for (int round = 0; round < 3; ++round) {
    clearPhotos();
    scanPhotos(folder());
  }
  EXPECT_EQ(catalog().records().size(), records);
  EXPECT_EQ(textPool().blockCount(), blocks);
}

TEST_F(PhotoFolderTest, CreationTimeComesFromTheFileSystem) {
  fs::create_directories(folder());
  create("first.png", {});
  create("second.png", {});
  const std::int64_t first = fileCreationTime(folder() + "/first.png");
  EXPECT_GT(first, 0);
  EXPECT_LT(first, fileCreationTime(folder() + "/second.png"));
  EXPECT_EQ(fileCreationTime(folder() + "/none.png"), 0);
}

}  // namespace
}  // namespace wavenel::test
