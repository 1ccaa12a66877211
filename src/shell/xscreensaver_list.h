#pragma once
/* XScreenSaver's list of screen savers: the "programs" resource of the
   user's ~/.xscreensaver (an X resource file) and of the daemon's
   app-defaults. The value is one text over backslash-continued lines,
   each entry ending in a literal "\n":

     programs:                                   \
                       maze --root               \n\
     - GL:             superquadrics --root      \n\

   An entry is [-] [visual:] ["name"] command; "-" switches it off. */

#include <optional>
#include <string>
#include <string_view>

namespace wavenel {

// Where a list stands on Wavenel's entry.
enum class ListEntry {
  Missing,   // no entry runs wavenel
  Present,   // an entry runs it
  Disabled,  // only a switched-off ("-") entry names it
};

// Wavenel's entry in a file's programs list (any form: options, a full
// path, a visual, switched off). A file without the resource is Missing.
ListEntry wavenelEntry(std::string_view fileText);

// The lines of the app-defaults' "*programs:" value, the first line's
// "*" dropped: the list a new ~/.xscreensaver starts from. None when the
// file has no such resource.
std::optional<std::string> defaultProgramsResource(std::string_view appDefaults);

// One entry line as xscreensaver-settings writes it (a GL visual, the
// command at column 32, the "\n\" at column 76), ending in eol.
std::string programsEntryLine(std::string_view command, std::string_view eol);

// The file with command's entry first in its programs list, every other
// line kept byte for byte. A file without the resource gets one: the
// default list (defaultProgramsResource) with the entry at its top. A
// missing file (nullopt) becomes a new one holding just that resource.
// Callers check wavenelEntry first: this adds unconditionally.
std::string withWavenelEntry(std::optional<std::string_view> fileText, std::string_view defaultResource,
                             std::string_view command);

}  // namespace wavenel
