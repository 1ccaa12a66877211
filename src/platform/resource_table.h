#pragma once
// The linked form of a resources folder, as written by tools/rescomp.
// The program carries one table; a language module carries another under
// the symbol named by kLanguageTableSymbol.

#include <cstdint>

extern "C" {

struct ResourceEntry {
  const char* type;            // "STRING", "ACCELERATOR", "RCDATA", "BITMAP", ...
  const char* name;            // as written in the manifest ("CLOUD0.DDS", "140")
  std::uint32_t id;            // numeric name, or 0 when the name is not a number
  const unsigned char* data;   // exact bytes, followed by one NUL not counted in size
  std::uint32_t size;          // bytes
};

struct ResourceTable {
  std::uint32_t count;
  const ResourceEntry* entries;
};

// The program's own resources, compiled from resources/.
extern const ResourceTable wavenel_program_resources;
}

namespace wavenel {
// Exported by every language module.
inline constexpr const char* kLanguageTableSymbol = "wavenel_language_resources";
}
