#include "platform/code_module.h"

#include <windows.h>

namespace wavenel {

const void* moduleSymbol(const std::filesystem::path& path, const char* symbol, std::string& error) {
  // Never freed: what it made lives on.
  HMODULE module = LoadLibraryW(path.c_str());
  if (!module) {
    error = path.string() + ": cannot load it (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  const auto address = reinterpret_cast<const void*>(GetProcAddress(module, symbol));
  if (!address) error = path.string() + ": no " + symbol;
  return address;
}

}  // namespace wavenel
