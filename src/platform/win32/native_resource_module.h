#pragma once
// The resources windres compiled into a Windows module (the program, or a
// language module DLL), found through the module's resource directory
// with the same calls and case rules as ResourceModule: types by the names
// the program uses ("RCDATA", "ACCELERATOR", "ICON", "DIALOG", "BITMAP"),
// names without regard to case, strings through the string table.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/resource_module.h"

namespace wavenel::win32 {

class NativeResourceModule {
 public:
  // The program's own resources (those of the running executable).
  static NativeResourceModule program();
  // A module's resources, loaded as data: none when it is missing or has none.
  static std::optional<NativeResourceModule> open(const std::filesystem::path& module);

  // The resource's exact bytes. An ICON is its first image (the PNG it
  // was made from); a BITMAP the picture file. Strings are not reached
  // this way: Windows keeps them in blocks of sixteen, see loadString.
  std::optional<ResourceBytes> find(std::string_view type, std::string_view name) const;
  std::optional<ResourceBytes> find(std::string_view type, std::uint32_t id) const;
  // The string table entry in UTF-8, at most limit - 1 bytes;
  // empty when missing.
  std::string loadString(std::uint32_t id, std::size_t limit = 512) const;

  HMODULE handle() const { return module_; }

 private:
  NativeResourceModule(HMODULE module, std::shared_ptr<void> owned) : module_(module), owned_(std::move(owned)) {}
  std::optional<ResourceBytes> bytesOf(std::string_view type, const wchar_t* name) const;

  HMODULE module_;
  std::shared_ptr<void> owned_;  // a loaded DLL; null for the program
};

}  // namespace wavenel::win32
