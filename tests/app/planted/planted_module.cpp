// A module planted where the program must not look: loading it leaves
// "<the path it was loaded by>.ran" behind, whatever it is named as.
#include <dlfcn.h>

#include <fstream>
#include <string>

namespace {

[[gnu::constructor]] void sayItRan() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&sayItRan), &info) != 0 && info.dli_fname)
    std::ofstream(std::string(info.dli_fname) + ".ran") << "ran\n";
}

}  // namespace
