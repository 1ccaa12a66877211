#pragma once
// Library tests start from an empty catalogue, file table and pool.

#include <gtest/gtest.h>

#include "library/flag_archive.h"
#include "library/flag_catalog.h"
#include "library/text_pool.h"
#include "flagpack/archive_writer.h"
#include "support/temp_dir.h"

namespace wavenel::test {

inline void resetLibrary() {
  catalog().clear();
  archiveFiles().clear();
  textPool().releaseAll();
}

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { resetLibrary(); }
  void TearDown() override { resetLibrary(); }

  // Writes bytes to a file in the test's folder and loads it as the archive.
  std::string load(const pack::Bytes& bytes, const std::string& name = "flags.archive") {
    std::string path = (dir / name).string();
    writeFile(path, bytes);
    loadArchive(path);
    return path;
  }

  static pack::Word word(std::int32_t id, const std::string& text) { return {0, id, 2, text}; }

  TempDir dir;
};

}  // namespace wavenel::test
