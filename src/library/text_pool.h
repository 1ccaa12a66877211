#pragma once
// The process-wide pool of blocks that live until shutdown: archive
// payloads, record titles and information texts. Records point into them.

#include <cstddef>
#include <memory>
#include <vector>

namespace wavenel {

class TextPool {
 public:
  static constexpr std::size_t kMaxBlocks = 20000;

  // A zero-filled block of size bytes (plus one guard NUL). When the pool
  // already holds kMaxBlocks blocks, every block is released and the
  // program ends with exit code 101.
  char* allocate(std::size_t size);
  void releaseAll();
  std::size_t blockCount() const { return blocks_.size(); }

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
};

// The process's pool.
TextPool& textPool();

}  // namespace wavenel
