#pragma once
// Shared by the tests of the delivered archive: the archive the build
// wrote, loaded into the catalogue for each test, and the output of the
// commands the tests run on it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "library/flag_archive.h"
#include "library/library_fixture.h"

namespace wavenel::test {

// Standard output and error of a shell command, with "[failed]" on a line
// of its own after them when it did not exit with 0.
inline std::string run(const std::string& command) {
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  std::string output;
  if (!pipe) return output;
  std::array<char, 4096> buffer;
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) output.append(buffer.data(), n);
  int status = pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) output += "\n[failed]";
  return output;
}

class DeliveredArchiveFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    resetLibrary();
    loadArchive(WAVENEL_FLAG_ARCHIVE);
  }
  void TearDown() override { resetLibrary(); }
};

}  // namespace wavenel::test
