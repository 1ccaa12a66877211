#pragma once
// Every text inside the program is 8-bit code page 1252; the toolkits at
// the platform edge speak UTF-8.

#include <string>
#include <string_view>

namespace wavenel {

std::string cp1252ToUtf8(std::string_view text);
std::string utf8ToCp1252(std::string_view text);  // unmappable characters become '?'

}  // namespace wavenel
