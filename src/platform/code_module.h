#pragma once
// Code of the program's own loaded on demand from a module file (a shared
// object or a DLL), which then stays loaded for the rest of the process.

#include <filesystem>
#include <string>

namespace wavenel {

// The address of symbol in the module at path, loading the module first;
// null when either cannot be had, with the system's reason in error. On
// Linux only an absolute path is loaded.
const void* moduleSymbol(const std::filesystem::path& path, const char* symbol, std::string& error);

}  // namespace wavenel
