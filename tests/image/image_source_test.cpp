#include "image/image_source.h"

#include <gtest/gtest.h>

#include "image_test_support.h"

namespace wavenel::test {
namespace {

std::string text(const ImageSource& source) {
  if (source.isFile()) {
    std::string out(256, '\0');
    out.resize(source.file->read(out.data(), out.size()));
    return out;
  }
  auto bytes = source.bytes();
  return std::string(bytes.begin(), bytes.end());
}

ImageBytes bytesOf(const std::string& s) { return ImageBytes(s.begin(), s.end()); }

class ImageSourceTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    auto opened = ResourceModule::open(WAVENEL_TEST_IMAGE_MODULE);
    ASSERT_TRUE(opened.has_value());
    resources = std::move(opened);
  }
  std::optional<ResourceModule> resources;
};

TEST_F(ImageSourceTest, ArchiveComesFirstThenResourcesThenLooseFiles) {
  store({{"SHARED.PNG", bytesOf("archive")}, {"Zero.png", {}}, {"EmptyResource.png", {}}});
  writeFile(dir / "Shared.png", std::string("loose"));
  writeFile(dir / "Zero.png", std::string("loose zero"));
  writeFile(dir / "EmptyResource.png", std::string("loose empty"));
  writeFile(dir / "Loose.png", std::string("loose only"));
  ScopedWorkingDirectory cwd(dir.path());

  struct Case {
    const char* name;
    const char* bytes;
  };
  for (Case c : {Case{"shared.png", "archive"}, Case{"ResourceOnly.PNG", "resource only\n"},
                 Case{"Zero.png", "loose zero"},  // an empty stored file falls through
                 Case{"EmptyResource.png", "loose empty"}, Case{"Loose.png", "loose only"}}) {
    auto source = openImageSource(*resources, c.name);
    ASSERT_TRUE(source.has_value()) << c.name;
    EXPECT_EQ(text(*source), c.bytes) << c.name;
  }
  EXPECT_FALSE(openImageSource(*resources, "Missing.png").has_value());
}

TEST_F(ImageSourceTest, OnlyRegularFilesAreOpened) {
  std::filesystem::create_directory(dir / "folder.png");
  std::string fifo = (dir / "pipe.png").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(openImageSource(*resources, (dir / "folder.png").string()).has_value());
  EXPECT_FALSE(openImageSource(*resources, fifo).has_value());  // would block if opened for reading
}

// The loose file's reader gives the file's bytes in order whatever the
// requests: small ones from its buffer, large ones straight through, and
// fewer only at the end.
TEST_F(ImageSourceTest, ALooseFileReadsBackWholeInAnyRequestSizes) {
  std::string bytes(10000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  writeFile(dir / "file.png", bytes);
  const std::vector<std::size_t> patterns[] = {
      {8}, {1024}, {1000, 30}, {5000}, {1, 1023, 1, 4096, 4095}, {4096, 4096, 4096}, {20000}};
  for (const std::vector<std::size_t>& sizes : patterns) {
    auto source = openImageSource(*resources, (dir / "file.png").string());
    ASSERT_TRUE(source.has_value() && source->isFile());
    std::string read;
    for (std::size_t i = 0; read.size() < bytes.size(); ++i) {
      const std::size_t count = sizes[i % sizes.size()];
      std::string part(count, '\0');
      const std::size_t n = source->file->read(part.data(), count);
      read.append(part, 0, n);
      ASSERT_TRUE(n == count || read.size() == bytes.size()) << sizes.size() << " " << i;
    }
    EXPECT_EQ(read, bytes) << sizes.size() << " requests " << sizes[0];
    char more;
    EXPECT_EQ(source->file->read(&more, 1), 0u);
  }
}

TEST_F(ImageTest, LoadersChooseByTheTextAfterTheLastDot) {
  ImageBytes jpeg = encodeJpeg(solidJpeg(4, 4, {1, 2, 3}, JCS_RGB));
  PngPicture p{2, 1, PNG_COLOR_TYPE_RGB, 8, false, {}, {{1, 2, 3, 4, 5, 6}}};
  ImageBytes png = encodePng(p);
  struct Case {
    const char* name;
    bool jpegLoader;
    bool pngLoader;
  };
  const Case cases[] = {{"a.jpeg", true, false},    {"a.JPE", true, false}, {"a.Jpg", true, false},
                        {"a.jpg.png", false, true}, {"a.png", false, true}, {"a.PiNg", false, true},
                        {"nodot", false, false},    {"a.gif", false, false}};
  for (const Case& c : cases) {
    resetLibrary();
    store({{c.name, c.jpegLoader ? jpeg : png}});
    PixelBuffer pixels{9};
    std::int32_t width = -1, height = -1;
    EXPECT_EQ(loadJpegPixels(module, c.name, pixels, width, height), c.jpegLoader) << c.name;
    EXPECT_EQ(loadPngPixels(module, c.name, pixels, width, height), c.pngLoader) << c.name;
    if (!c.jpegLoader && !c.pngLoader) {  // refused at once, nothing touched
      EXPECT_EQ(pixels, PixelBuffer{9}) << c.name;
      EXPECT_EQ(width, -1) << c.name;
    }
    std::optional<Bitmap> bitmap;
    EXPECT_EQ(loadJpegBitmap(module, c.name, bitmap), c.jpegLoader ? 1 : 0) << c.name;
    EXPECT_EQ(loadPngBitmap(module, c.name, bitmap), c.pngLoader ? 1 : 0) << c.name;
  }
}

TEST_F(ImageTest, MissingPictureFailsEveryLoader) {
  PixelBuffer pixels{1, 2};
  std::int32_t width = 3, height = 4;
  EXPECT_FALSE(loadPngPixels(module, "none.png", pixels, width, height));
  EXPECT_TRUE(pixels.empty());
  EXPECT_EQ(width, 3);  // untouched when decoding fails
  std::optional<Bitmap> bitmap;
  EXPECT_EQ(loadJpegBitmap(module, "none.jpg", bitmap), 0);
  EXPECT_FALSE(bitmap.has_value());
  PixelImage image;
  EXPECT_EQ(decodePng(module, "none.png", image), kImageFailed);
}

}  // namespace
}  // namespace wavenel::test
