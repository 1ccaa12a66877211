#include "platform/random.h"

namespace wavenel {

RuntimeRandom& runtimeRandom() {
  static RuntimeRandom generator;
  return generator;
}

}  // namespace wavenel
