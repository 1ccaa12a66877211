#pragma once
// The GL 3.3 core names the render device draws with: libepoxy's on Linux;
// on Windows those of the header generated from the Khronos registry, whose
// commands the Windows platform loads for the current WGL context.

#include <string_view>

#include "platform/video.h"

#ifdef _WIN32
#include "platform/gl/gl_functions.h"
#else
#include <epoxy/gl.h>
#endif

namespace wavenel {

// Whether the current context lists that GL extension. Each platform
// answers it its own way (libepoxy on Linux, glGetStringi on Windows).
bool hasGlExtension(std::string_view name);

// What the current context says of its renderer: its name, whether it is
// hardware, S3TC, and the texture units and size (not kind or available).
void readRendererInfo(RendererInfo& info);

}  // namespace wavenel
