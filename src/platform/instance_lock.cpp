#include "platform/instance_lock.h"

namespace wavenel {

std::string InstanceLock::fileName(const std::string& title) {
  std::string name;
  for (char c : title) {
    auto u = static_cast<unsigned char>(c);
    name += (u < 0x20 || c == '/' || c == '\\') ? '_' : c;
  }
  while (!name.empty() && name.front() == '.') name.erase(name.begin());
  return name.empty() ? "Wavenel" : name;
}

}  // namespace wavenel
