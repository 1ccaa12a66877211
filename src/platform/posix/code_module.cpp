#include "platform/code_module.h"

#include <dlfcn.h>

namespace wavenel {

const void* moduleSymbol(const std::filesystem::path& path, const char* symbol, std::string& error) {
  // A bare name would be looked for on the library path, a relative one in
  // the working directory.
  if (!path.is_absolute()) {
    error = path.string() + ": not an absolute path";
    return nullptr;
  }
  // Never unloaded: what it made (Qt's application, say) lives on.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!module) {
    error = dlerror();
    return nullptr;
  }
  const void* address = dlsym(module, symbol);
  if (!address) error = path.string() + ": no " + symbol;
  return address;
}

}  // namespace wavenel
