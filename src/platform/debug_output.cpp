#include "platform/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace wavenel {
namespace {

// Like a debugger that is not attached, the default drops the text.
void defaultSink(std::string_view text) {
  static const bool enabled = std::getenv("WAVENEL_DEBUG") != nullptr;
  if (enabled) std::fwrite(text.data(), 1, text.size(), stderr);
}

DebugSink& currentSink() {
  static DebugSink sink;
  return sink;
}

}  // namespace

void debugOutput(std::string_view text) {
  const DebugSink& sink = currentSink();
  if (sink) sink(text);
  else defaultSink(text);
}

DebugSink setDebugSink(DebugSink sink) { return std::exchange(currentSink(), std::move(sink)); }

}  // namespace wavenel
