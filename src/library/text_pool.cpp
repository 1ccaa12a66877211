#include "library/text_pool.h"

#include <cstdlib>

namespace wavenel {

char* TextPool::allocate(std::size_t size) {
  if (blocks_.size() >= kMaxBlocks) {
    releaseAll();
    std::exit(101);
  }
  // One guard NUL past the requested size, so that a text parser reading a
  // payload that lacks its last terminator stops inside the block.
  blocks_.push_back(std::make_unique<char[]>(size + 1));
  return blocks_.back().get();
}

void TextPool::releaseAll() { blocks_.clear(); }

TextPool& textPool() {
  static TextPool pool;
  return pool;
}

}  // namespace wavenel
