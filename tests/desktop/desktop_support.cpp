#include "desktop/desktop_support.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace wavenel::test {

CommandResult runCommand(const std::string& command) {
  CommandResult result;
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) result.output.append(buffer.data(), n);
  int status = pclose(pipe);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::string fileText(const std::string& path) {
  const bool gz = path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0;
  return runCommand((gz ? "gzip -dc '" : "cat '") + path + "'").output;
}

}  // namespace wavenel::test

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
