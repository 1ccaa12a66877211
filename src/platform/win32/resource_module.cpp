#include "platform/resource_module.h"

#include <windows.h>

// A language module is a DLL exporting the same table symbol as on Linux.

namespace wavenel {

ResourceModule ResourceModule::program() { return ResourceModule(&wavenel_program_resources, nullptr); }

std::optional<ResourceModule> ResourceModule::open(const std::filesystem::path& sharedObject) {
  HMODULE raw = LoadLibraryW(sharedObject.c_str());
  if (!raw) return std::nullopt;
  std::shared_ptr<void> handle(raw, [](void* h) { FreeLibrary(static_cast<HMODULE>(h)); });
  auto* table = reinterpret_cast<const ResourceTable*>(GetProcAddress(raw, kLanguageTableSymbol));
  if (!table) return std::nullopt;
  return ResourceModule(table, std::move(handle));
}

std::string moduleFileName(std::string_view stem) { return std::string(stem) + ".dll"; }

}  // namespace wavenel
