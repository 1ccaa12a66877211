#include "platform/win32/gl_loader.h"

#include <windows.h>

#include <cstdint>

namespace wavenel::win32 {

gl::Proc contextCommand(gl::Proc answer) {
  const auto value = reinterpret_cast<std::intptr_t>(answer);
  if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1) {
    return nullptr;
  }
  return answer;
}

std::vector<std::string> loadCommands(std::span<const char* const> names, std::span<gl::Proc> table,
                                      std::size_t requiredCount, const CommandLookup& lookup) {
  std::vector<std::string> missing;
  for (std::size_t i = 0; i < names.size(); ++i) {
    table[i] = lookup(names[i]);
    if (table[i] == nullptr && i < requiredCount) {
      missing.emplace_back(names[i]);
    }
  }
  return missing;
}

gl::Proc currentContextCommand(const char* name) {
  // FARPROC and PROC are function pointers of another type; void (*)() is
  // the one type every function pointer converts to and back from.
  if (gl::Proc fromContext = contextCommand(reinterpret_cast<gl::Proc>(wglGetProcAddress(name)))) {
    return fromContext;
  }
  HMODULE opengl = GetModuleHandleW(L"opengl32.dll");
  return opengl ? reinterpret_cast<gl::Proc>(GetProcAddress(opengl, name)) : nullptr;
}

std::vector<std::string> loadGlCommands() {
  return loadCommands(gl::commandNames, gl::commandTable, gl::versionCommandCount, currentContextCommand);
}

void loadWglCommands() {
  loadCommands(wgl::commandNames, wgl::commandTable, wgl::versionCommandCount, currentContextCommand);
}

bool wglCommandLoaded(std::string_view name) {
  for (std::size_t i = 0; i < wgl::commandNames.size(); ++i) {
    if (name == wgl::commandNames[i]) return wgl::commandTable[i] != nullptr;
  }
  return false;
}

}  // namespace wavenel::win32

namespace wavenel {

// A GL 3 context lists its extensions one by one.
bool hasGlExtension(std::string_view name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (extension != nullptr && name == extension) {
      return true;
    }
  }
  return false;
}

}  // namespace wavenel
