#pragma once
// Interface texts (the string tables, the language modules) are UTF-8, as
// are names that reach the screen (record titles, photo names, the texts
// over the frame); the archive's words and information texts are 8-bit
// code page 1252, converted once where they come in. The toolkits at the
// platform edge speak UTF-8.

#include <string>
#include <string_view>

namespace wavenel {

std::string cp1252ToUtf8(std::string_view text);
std::string utf8ToCp1252(std::string_view text);  // unmappable characters become '?'
// Cuts text to at most maxBytes without splitting a character.
void cutUtf8(std::string& text, std::size_t maxBytes);

}  // namespace wavenel
