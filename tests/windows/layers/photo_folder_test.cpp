// The photo folder on Windows: names are UTF-8 in the program and UTF-16
// on the disk; a photo with a non-ASCII name, in a folder with one, is
// listed, decoded, added from elsewhere and removed.
#include "photos/photo_folder.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "image/image_decoders.h"
#include "library/flag_catalog.h"
#include "platform/paths.h"
#include "support/stored_png.h"
#include "support/temp_dir.h"

namespace wavenel::test {
namespace {
namespace fs = std::filesystem;

std::string utf8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return {s.begin(), s.end()};
}

void writeStoredPng(const fs::path& path) {
  writeFile(path, storedPng(2, 1, 8, 2, {{10, 20, 30, 40, 50, 60}}));
}

TEST(WindowsPhotoFolderTest, NonAsciiNamesAreListedDecodedAddedAndRemoved) {
  TempDir dir;
  const fs::path folder = dir.path() / fs::path(u8"Fotos \u00e4");
  fs::create_directories(folder);
  writeStoredPng(folder / fs::path(u8"Bl\u00fcte.png"));
  writeStoredPng(dir.path() / fs::path(u8"\u65d7.png"));

  clearPhotos();
  scanPhotos(utf8(folder));
  ASSERT_EQ(photos().table.size(), 1u);
  const Photo& photo = photos().table[0];
  EXPECT_EQ(photo.path, utf8(folder) + "/" + utf8(fs::path(u8"Bl\u00fcte.png")));
  EXPECT_NE(photo.title.find("(2x1x8)"), std::string::npos) << photo.title;
  EXPECT_NE(photo.creationTime, 0);
  PixelBuffer pixels;
  std::int32_t width = 0, height = 0;
  EXPECT_TRUE(loadPngPixels(ResourceModule::program(), photo.path, pixels, width, height));
  EXPECT_EQ(width, 2);

  addPhotos(utf8(folder), [&](const PhotoChooserRequest&) {
    return std::vector<std::string>{utf8(dir.path() / fs::path(u8"\u65d7.png"))};
  });
  EXPECT_TRUE(fs::exists(folder / fs::path(u8"\u65d7.png")));
  ASSERT_EQ(photos().table.size(), 2u);

  const std::int32_t id = photos().table[0].id;
  ASSERT_NE(id, 0);
  removePhoto(id, utf8(folder));
  EXPECT_EQ(photos().table.size(), 1u);
  clearPhotos();
}

// This build has no HEIF or WebP decoder: such photos are listed, say so
// in place of their size, and are not decoded.
TEST(WindowsPhotoFolderTest, HeicAndWebpPhotosSayTheyCannotBeShown) {
  TempDir dir;
  const fs::path folder = dir.path() / "MyPhotos";
  fs::create_directories(folder);
  const std::string heic("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24);
  const std::string webp("RIFF\x1a\0\0\0WEBPVP8L\x0d\0\0\0\x2f\0\0\0\x10\x07\x10\x11\x11\x88\x88\xfe\x07\0", 34);
  writeFile(folder / "IMG_0001.HEIC", heic);
  writeFile(folder / "page.webp", webp);
  clearPhotos();
  scanPhotos(utf8(folder));
  ASSERT_EQ(photos().table.size(), 2u);
  for (const Photo& photo : photos().table) {
    const std::string name = utf8(fs::path(photo.path).filename());
    EXPECT_EQ(photo.title, name + " (cannot be shown by this build)");
    std::optional<ImageSource> source = findPixelSource(ResourceModule::program(), photo.path);
    ASSERT_TRUE(source);
    PixelBuffer pixels;
    std::int32_t width = 0, height = 0;
    EXPECT_FALSE(decodePixelSource(*source, photo.path, pixels, width, height));
  }
}

// A user named "jörg_日本": the photo folder below the local application
// data folder is made under that name (not a garbled one), and a photo
// named "ñandú 日本" is added to it and listed under its own name.
TEST(WindowsPhotoFolderTest, TheFolderOfAUserWithANonAsciiNameIsMadeAndTakesPhotos) {
  TempDir dir;
  const fs::path local = dir.path() / fs::path(u8"j\u00f6rg_\u65e5\u672c") / L"AppData" / L"Local";
  wchar_t previous[32768] = {};
  const DWORD had = GetEnvironmentVariableW(L"LOCALAPPDATA", previous, 32768);
  ASSERT_TRUE(SetEnvironmentVariableW(L"LOCALAPPDATA", local.c_str()));
  const std::string folder = utf8FromPath(userDataDirectory()) + "/MyPhotos";
  SetEnvironmentVariableW(L"LOCALAPPDATA", had ? previous : nullptr);
  EXPECT_EQ(pathFromUtf8(folder), local / L"Wavenel" / L"MyPhotos");

  clearPhotos();
  scanPhotos(folder);
  EXPECT_TRUE(fs::is_directory(local / L"Wavenel" / L"MyPhotos"));
  EXPECT_TRUE(photos().table.empty());
  const fs::path photo = dir.path() / fs::path(u8"\u00f1and\u00fa \u65e5\u672c.png");
  writeStoredPng(photo);
  addPhotos(folder, [&](const PhotoChooserRequest&) { return std::vector<std::string>{utf8(photo)}; });
  EXPECT_TRUE(fs::exists(local / L"Wavenel" / L"MyPhotos" / photo.filename()));
  ASSERT_EQ(photos().table.size(), 1u);
  EXPECT_EQ(photos().table[0].path, folder + "/" + utf8(photo.filename()));
  EXPECT_EQ(photos().table[0].title.rfind(utf8(photo.filename()) + " (", 0), 0u) << photos().table[0].title;
  clearPhotos();
}

}  // namespace
}  // namespace wavenel::test
