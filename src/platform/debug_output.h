#pragma once
// Text meant for a developer, never for the user: the stand-in for the
// debugger output. By default it goes nowhere unless WAVENEL_DEBUG is set
// in the environment, in which case it goes to standard error.

#include <functional>
#include <string_view>

namespace wavenel {

using DebugSink = std::function<void(std::string_view text)>;

// Sends text as is (callers add their own "\n").
void debugOutput(std::string_view text);

// Replaces where debug output goes (tests capture it); an empty function
// restores the default. Returns the previous sink.
DebugSink setDebugSink(DebugSink sink);

}  // namespace wavenel
