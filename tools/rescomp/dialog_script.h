#pragma once
// Turns a dialog form (a Qt Designer .ui file, the form the Qt dialog
// loads) into a Win32 DIALOGEX template of the same number, so that both
// toolkits find the same controls under the same ids.

#include <cstdint>
#include <string>

namespace rescomp {

// The template numbered id; fails (exits) on a form it cannot read. The
// form holding the tab control is the frame (a popup with a caption); the
// others are pages created inside it.
std::string dialogScript(const std::string& form, std::uint32_t id, const std::string& where);

// text as an .rc string literal: "" for a quote, octal escapes for bytes
// outside printable ASCII, which windres maps through the script's code page.
std::string rcString(const std::string& text);

}  // namespace rescomp
