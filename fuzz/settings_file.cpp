// The settings store's file reader on a file of any content; what it
// reads must survive a save and a second load unchanged.

#include <filesystem>

#include "fuzz_input.h"
#include "platform/registry_store.h"

using namespace wavenel;

namespace {

bool sameKey(const RegistryKey& a, const RegistryKey& b) {
  if (a.size() != b.size()) return false;
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
    if (i->first != j->first || i->second.type != j->second.type || i->second.data != j->second.data) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::writeInput("settings.reg", data, size);
  RegistryStore first(path);
  if (!first.load()) return 0;
  const std::string key = "Software\\Strevin\\Quorvane\\Wavenel";
  RegistryKey* values = first.openKey(key);
  const std::string copy = fuzz::scratchFolder() + "/copy.reg";
  RegistryStore written(copy);
  written.load();
  if (values) written.createKey(key) = *values;
  if (!written.save()) return 0;
  RegistryStore second(copy);
  if (!second.load()) __builtin_trap();  // a saved file that does not read back
  RegistryKey* again = second.openKey(key);
  if (values && (!again || !sameKey(*values, *again))) __builtin_trap();
  std::error_code ec;
  std::filesystem::remove(copy, ec);
  return 0;
}
