#include "platform/resource_module.h"

#include "platform/codepage.h"

// Finding resources in a table is the same everywhere; loading the
// program's table and language modules is each platform's.

namespace wavenel {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// equalsIgnoringCase with a terminated text, without measuring it first: a
// lookup by a name no entry has (every photo's path) stops at its first
// differing character in each entry.
bool equalsIgnoringCase(const char* text, std::string_view b) {
  for (std::size_t i = 0; i < b.size(); ++i)
    if (text[i] == '\0' || lower(text[i]) != lower(b[i])) return false;
  return text[b.size()] == '\0';
}

}  // namespace

std::optional<ResourceBytes> ResourceModule::find(std::string_view type, std::string_view name) const {
  for (std::uint32_t i = 0; i < table_->count; ++i) {
    const ResourceEntry& e = table_->entries[i];
    if (equalsIgnoringCase(e.name, name) && equalsIgnoringCase(e.type, type))
      return ResourceBytes(e.data, e.size);
  }
  return std::nullopt;
}

std::optional<ResourceBytes> ResourceModule::find(std::string_view type, std::uint32_t id) const {
  if (id == 0) return std::nullopt;
  for (std::uint32_t i = 0; i < table_->count; ++i) {
    const ResourceEntry& e = table_->entries[i];
    if (e.id == id && equalsIgnoringCase(e.type, type)) return ResourceBytes(e.data, e.size);
  }
  return std::nullopt;
}

std::string ResourceModule::loadString(std::uint32_t id, std::size_t limit) const {
  auto bytes = find("STRING", id);
  if (!bytes || limit == 0) return {};
  // At most limit - 1 bytes, and never half a character.
  std::string text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  cutUtf8(text, limit - 1);
  return text;
}

}  // namespace wavenel
