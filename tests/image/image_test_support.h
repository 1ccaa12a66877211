#pragma once
// Shared by the image tests: pictures stored in a test archive and decoded
// through the program's resource module.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "image_fixtures.h"
#include "library/library_fixture.h"
#include "platform/debug_output.h"
#include "image/image_decoders.h"

namespace wavenel::test {

inline std::size_t alignTo4(std::size_t bytes) { return (bytes + 3) / 4 * 4; }

class ImageTest : public LibraryTest {
 protected:
  // Stores each (name, bytes) in one archive and loads it.
  void store(const std::vector<std::pair<std::string, ImageBytes>>& files) {
    pack::ArchiveWriter w;
    w.head("Images");
    for (const auto& [name, bytes] : files) w.file(name, bytes);
    load(w.archive(), "images.archive");
  }

  const ResourceModule module = ResourceModule::program();
};

// Collects debug output while alive.
class DebugCapture {
 public:
  DebugCapture() : previous_(setDebugSink([this](std::string_view t) { text_ += t; })) {}
  ~DebugCapture() { setDebugSink(std::move(previous_)); }
  DebugCapture(const DebugCapture&) = delete;
  DebugCapture& operator=(const DebugCapture&) = delete;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  DebugSink previous_;
};

// Makes a folder the current directory while alive.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ScopedWorkingDirectory() { std::filesystem::current_path(previous_); }
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace wavenel::test
