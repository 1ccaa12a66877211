// The main of the Windows test programs. Standard output in binary mode:
// the C runtime's text mode would end lines with \r\n, and the test
// listing that CTest reads through Wine would carry the \r into the names.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
