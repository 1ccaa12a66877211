#include "support/flag_picture.h"

#include <png.h>

#include <vector>

namespace wavenel::test {

double flagRedShare(const std::string& pngFile) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, pngFile.c_str())) return -1;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return -1;
  std::size_t red = 0;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) red += rgb[i] > 150 && rgb[i + 1] < 90 && rgb[i + 2] < 90;
  return double(red) / double(image.width * image.height);
}

}  // namespace wavenel::test
