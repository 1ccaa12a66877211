#include "platform/win32/native_resource_module.h"

#include <vector>

#include "platform/codepage.h"
#include "platform/win32/wide_text.h"

namespace wavenel::win32 {

namespace {

// The resource script keeps BITMAP pictures, PNG files, under this type
// (a Windows BITMAP would lose the file's header).
constexpr const wchar_t* kPictureType = L"PICTURE";

// The program's type names and the resource types windres writes for them.
struct TypeRow {
  std::string_view name;
  const wchar_t* type;
};
const TypeRow kTypes[] = {
    {"RCDATA", RT_RCDATA}, {"ACCELERATOR", RT_ACCELERATOR}, {"DIALOG", RT_DIALOG},
    {"ICON", RT_GROUP_ICON}, {"BITMAP", kPictureType},
};

// GRPICONDIR: 6 bytes, then 14-byte entries whose last field is the
// RT_ICON number of the image.
constexpr std::size_t kGroupHeader = 6, kGroupEntry = 14, kGroupEntryId = 12;

}  // namespace

NativeResourceModule NativeResourceModule::program() { return NativeResourceModule(GetModuleHandleW(nullptr), nullptr); }

std::optional<NativeResourceModule> NativeResourceModule::open(const std::filesystem::path& module) {
  // As data: a language module's code, if any, never runs.
  HMODULE raw = LoadLibraryExW(module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!raw) return std::nullopt;
  std::shared_ptr<void> owned(raw, [](void* h) { FreeLibrary(static_cast<HMODULE>(h)); });
  return NativeResourceModule(raw, std::move(owned));
}

std::optional<ResourceBytes> NativeResourceModule::bytesOf(std::string_view type, const wchar_t* name) const {
  std::wstring userType;
  const wchar_t* resourceType = nullptr;
  for (const TypeRow& row : kTypes)
    if (equalsIgnoringCase(row.name, type)) resourceType = row.type;
  if (equalsIgnoringCase(type, "STRING")) return std::nullopt;
  if (!resourceType) {
    userType = widen(type);
    resourceType = userType.c_str();
  }
  HRSRC found = FindResourceW(module_, name, resourceType);
  if (!found) return std::nullopt;
  HGLOBAL loaded = LoadResource(module_, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return std::nullopt;
  ResourceBytes bytes(static_cast<const unsigned char*>(data), SizeofResource(module_, found));
  if (resourceType != RT_GROUP_ICON) return bytes;
  if (bytes.size() < kGroupHeader + kGroupEntry) return std::nullopt;
  const unsigned char* entry = bytes.data() + kGroupHeader;
  const WORD image = static_cast<WORD>(entry[kGroupEntryId] | (entry[kGroupEntryId + 1] << 8));
  found = FindResourceW(module_, MAKEINTRESOURCEW(image), RT_ICON);
  loaded = found ? LoadResource(module_, found) : nullptr;
  data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return std::nullopt;
  return ResourceBytes(static_cast<const unsigned char*>(data), SizeofResource(module_, found));
}

std::optional<ResourceBytes> NativeResourceModule::find(std::string_view type, std::string_view name) const {
  // Windows takes "#123" as the number 123; the program's names are names.
  if (name.empty() || name.front() == '#') return std::nullopt;
  return bytesOf(type, widen(name).c_str());
}

std::optional<ResourceBytes> NativeResourceModule::find(std::string_view type, std::uint32_t id) const {
  if (id == 0 || id > 0xFFFF) return std::nullopt;
  return bytesOf(type, MAKEINTRESOURCEW(id));
}

std::string NativeResourceModule::loadString(std::uint32_t id, std::size_t limit) const {
  if (limit == 0 || id > 0xFFFF) return {};
  // With a zero length LoadStringW gives the text in place, unterminated.
  const wchar_t* text = nullptr;
  const int length = LoadStringW(module_, id, reinterpret_cast<wchar_t*>(&text), 0);
  if (length <= 0 || !text) return {};
  // UTF-8, as the program's own table holds it, cut as that one is.
  std::string out = narrow(std::wstring_view(text, static_cast<std::size_t>(length)));
  cutUtf8(out, limit - 1);
  return out;
}

}  // namespace wavenel::win32
