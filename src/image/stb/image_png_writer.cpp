// PNG writing on stb_image_write, the Windows build's encoder: 8-bit RGB
// rows, top row first, into a file replacement.

#include "image/image_png_writer.h"

#include <cstdint>
#include <vector>

#include "platform/file_replacement.h"
#include "platform/paths.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace wavenel {
namespace {

void writeBytes(void* context, void* data, int size) {
  static_cast<FileReplacement*>(context)->write(
      std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size)));
}

}  // namespace

bool writePngFile(const Bitmap& bitmap, const std::string& path) {
  if (bitmap.empty()) return false;
  // A new file beside the path, renamed over it once whole: a failed write
  // removes only that file, never what the path named before.
  FileReplacement out(pathFromUtf8(path), FileReaders::Everyone);
  if (!out.isOpen()) return false;
  const std::size_t width = static_cast<std::size_t>(bitmap.width());
  std::vector<unsigned char> rgb(width * static_cast<std::size_t>(bitmap.height()) * 3);
  for (int y = 0; y < bitmap.height(); ++y) {
    auto pixels = bitmap.row(y);
    unsigned char* row = rgb.data() + static_cast<std::size_t>(y) * width * 3;
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint32_t p = pixels[x];
      row[3 * x] = static_cast<unsigned char>(p >> 16);
      row[3 * x + 1] = static_cast<unsigned char>(p >> 8);
      row[3 * x + 2] = static_cast<unsigned char>(p);
    }
  }
  const bool written = stbi_write_png_to_func(writeBytes, &out, bitmap.width(), bitmap.height(), 3, rgb.data(),
                                              static_cast<int>(width * 3)) != 0;
  return written && out.write({}) && out.commit();
}

}  // namespace wavenel
