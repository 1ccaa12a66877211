#pragma once
// A module is a table of resources: the program's own, or a language
// module loaded from a shared object. Resources are found by type and name
// without regard to ASCII case, or by type and number.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/resource_table.h"

namespace wavenel {

using ResourceBytes = std::span<const unsigned char>;

class ResourceModule {
 public:
  // The program's own resources.
  static ResourceModule program();
  // Opens a language module; none when the file is missing or exports no table.
  static std::optional<ResourceModule> open(const std::filesystem::path& sharedObject);

  std::optional<ResourceBytes> find(std::string_view type, std::string_view name) const;
  std::optional<ResourceBytes> find(std::string_view type, std::uint32_t id) const;
  // The string table entry, at most limit - 1 bytes; empty when missing.
  std::string loadString(std::uint32_t id, std::size_t limit = 512) const;

  bool isProgram() const { return handle_ == nullptr; }

 private:
  ResourceModule(const ResourceTable* table, std::shared_ptr<void> handle)
      : table_(table), handle_(std::move(handle)) {}

  const ResourceTable* table_;
  std::shared_ptr<void> handle_;  // the loaded module; null for the program
};

bool equalsIgnoringCase(std::string_view a, std::string_view b);

// The file name of the module named stem on this system ("<stem>.so" on
// Linux, "<stem>.dll" on Windows).
std::string moduleFileName(std::string_view stem);

}  // namespace wavenel
