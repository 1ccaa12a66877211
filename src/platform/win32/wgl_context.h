#pragma once
// What a render window's WGL context asks for: the pixel format its window
// takes (double-buffered 32-bit colour and the 16-bit depth buffer that a
// back buffer drawn straight into the window uses) and the attributes of
// a GL 3.3 core context.

#include <windows.h>

#include "platform/win32/wgl_functions.h"

namespace wavenel::win32 {

inline PIXELFORMATDESCRIPTOR glPixelFormat() {
  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof(format);
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cDepthBits = 16;
  format.iLayerType = PFD_MAIN_PLANE;
  return format;
}

inline constexpr int kCoreContextAttributes[] = {WGL_CONTEXT_MAJOR_VERSION_ARB, 3, WGL_CONTEXT_MINOR_VERSION_ARB, 3,
                                                 WGL_CONTEXT_PROFILE_MASK_ARB, WGL_CONTEXT_CORE_PROFILE_BIT_ARB, 0};

}  // namespace wavenel::win32
