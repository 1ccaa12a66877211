#include "platform/resource_module.h"

#include <dlfcn.h>

namespace wavenel {

ResourceModule ResourceModule::program() { return ResourceModule(&wavenel_program_resources, nullptr); }

std::optional<ResourceModule> ResourceModule::open(const std::filesystem::path& sharedObject) {
  // A bare name would be looked for on the library path, a relative one in
  // the working directory.
  if (!sharedObject.is_absolute()) return std::nullopt;
  void* raw = dlopen(sharedObject.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!raw) return std::nullopt;
  std::shared_ptr<void> handle(raw, [](void* h) { dlclose(h); });
  auto* table = static_cast<const ResourceTable*>(dlsym(raw, kLanguageTableSymbol));
  if (!table) return std::nullopt;
  return ResourceModule(table, std::move(handle));
}

std::string moduleFileName(std::string_view stem) { return std::string(stem) + ".so"; }

}  // namespace wavenel
