# The layers, lowest first, for every platform: each folder under src/ and
# the layers it links. Code in a folder includes only its own folder and,
# through what it links, the folders below it (checked by the LayersTest
# test). A folder that is a library is built by wavenel_subsystem, which
# links the layers given here; a build adds only outside libraries.
#
# The platform edge is the folder platform/: the interfaces every subsystem
# sees, and code that is the same everywhere. Each platform implements them
# in folders of its own below it: on Linux posix/ (files, locks, the
# registry file, resources) and sdl/ (window, events, GL contexts, X), on
# Windows win32/; gl/ (the render device over OpenGL) is shared by every
# platform. No subsystem includes those.
#
# Usage: wavenel_layer(folder [DEPS layers...] [USES folders...])
# DEPS are layers it links; USES folders whose headers it needs without
# linking them.
function(wavenel_layer folder)
  cmake_parse_arguments(ARG "" "" "DEPS;USES" ${ARGN})
  foreach(used IN LISTS ARG_DEPS ARG_USES)
    if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${used})
      message(FATAL_ERROR "the layer ${folder} names ${used}, which is no folder of src/")
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY WAVENEL_LAYER_DEPS_${folder} "${ARG_DEPS}")
  set_property(GLOBAL PROPERTY WAVENEL_LAYER_DECLARED_${folder} TRUE)
  list(JOIN ARG_DEPS " " deps)
  list(JOIN ARG_USES " " uses)
  string(STRIP "${deps} ${uses}" reach)
  set_property(GLOBAL APPEND PROPERTY WAVENEL_LAYERS "${folder}: ${reach}")
endfunction()

wavenel_layer(platform)
wavenel_layer(platform/dxt DEPS platform)  # the texture blocks, in the platform's library
wavenel_layer(platform/gl DEPS platform)
wavenel_layer(platform/posix USES platform)  # Linux
wavenel_layer(platform/sdl DEPS platform/gl platform)  # Linux
wavenel_layer(platform/win32 USES platform platform/gl)  # Windows: libraries of its own CMakeLists

# The flag archive, the catalogue and the texts.
wavenel_layer(library DEPS platform)
# The stored settings, read by everything above.
wavenel_layer(settings DEPS library)
# Picture decoding and encoding; on Windows through stb (image/stb/).
wavenel_layer(image DEPS library)
wavenel_layer(image/stb USES image library platform)
# The user's photos, flown beside the flags.
wavenel_layer(photos DEPS image library)
# The cloth; its triangle strips in flag/strips/, one file per platform.
wavenel_layer(flag DEPS settings image)
wavenel_layer(flag/strips USES flag)
wavenel_layer(display DEPS settings platform/gl platform)
# The shell knows nothing of the scene: the scene's application class
# fills the shell's hooks, and the program wires the dialog in.
wavenel_layer(shell DEPS display photos image settings)
wavenel_layer(scene DEPS shell flag display image photos)
# The configuration dialog's logic below every toolkit, then its widgets:
# Qt's on Linux, native Win32 controls on Windows.
wavenel_layer(dialog DEPS settings library photos image)
wavenel_layer(config DEPS dialog settings library photos image)  # Linux
wavenel_layer(config_win32 DEPS dialog settings library photos image platform)  # Windows
# The program: the one place that knows every subsystem and wires them.
wavenel_layer(app USES config_win32 scene config dialog shell display flag photos image settings library platform)

# The layers, for the include check.
get_property(layers GLOBAL PROPERTY WAVENEL_LAYERS)
list(JOIN layers "\n" layers)
file(WRITE ${PROJECT_BINARY_DIR}/layers.txt "${layers}\n")
