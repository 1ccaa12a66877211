#pragma once
// Fills the generated GL and WGL command tables for the current WGL
// context, so that gl* calls go to that context's driver.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gl/gl_api.h"
#include "platform/win32/wgl_functions.h"

namespace wavenel::win32 {

// A command's address by its name; null when there is none.
using CommandLookup = std::function<gl::Proc(const char* name)>;

// wglGetProcAddress's answer, or null where it means "none": besides null,
// some drivers answer 1, 2, 3 or -1.
gl::Proc contextCommand(gl::Proc answer);

// Looks up every name of a table into it. The first requiredCount are the
// ones a context must have: those not found are returned, by name.
std::vector<std::string> loadCommands(std::span<const char* const> names, std::span<gl::Proc> table,
                                      std::size_t requiredCount, const CommandLookup& lookup);

// The current context's command of that name; GL 1.1 commands, which
// wglGetProcAddress does not give, from opengl32.dll's own exports.
gl::Proc currentContextCommand(const char* name);

// Loads the GL 3.3 core commands (and the extensions') for the current
// context: the names of the GL 3.3 commands it lacks, none when usable.
std::vector<std::string> loadGlCommands();

// Loads the WGL extension commands, with a context current (any one, such
// as a first plain context made to create the real one). Each may be null.
void loadWglCommands();
// Whether the WGL command of that name was found by the last load.
bool wglCommandLoaded(std::string_view name);

}  // namespace wavenel::win32
