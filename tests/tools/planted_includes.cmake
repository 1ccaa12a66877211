# The layer check run on a small tree of its own in which each outside
# header is included once where it may be and once where it may not: it
# must name exactly the files that may not.
# Usage: cmake -DCHECK=CheckLayers.cmake -DWORK=folder -P planted_includes.cmake
cmake_minimum_required(VERSION 3.25)
string(RANDOM LENGTH 8 tag)
set(tree ${WORK}/planted_includes_${tag})
if(EXISTS ${tree})
  message(FATAL_ERROR "${tree} is there already")
endif()

# folder|header|whether the folder may include it
set(cases
  "platform/win32|windows.h|yes"
  "config_win32|windows.h|yes"
  "config_win32|commctrl.h|yes"
  "shell|windows.h|no"
  "dialog|Windows.h|no"
  "platform|windows.h|no"
  "platform/sdl|windows.h|no"
  "scene|shellapi.h|no"
  "platform/posix|dlfcn.h|yes"
  "platform/sdl|dlfcn.h|yes"
  "app|dlfcn.h|no"
  "platform|dlfcn.h|no"
  "platform/win32|dlfcn.h|no"
  "platform/sdl|fontconfig/fontconfig.h|yes"
  "shell|fontconfig/fontconfig.h|no"
  "platform/posix|fontconfig/fontconfig.h|no"
  "config|QWidget|yes"
  "scene|QWidget|no"
  "platform/sdl|SDL.h|yes"
  "display|SDL.h|no"
)
set(layers "platform: \nplatform/posix: platform\nplatform/sdl: platform\nplatform/win32: platform\n")
string(APPEND layers "shell: platform\nscene: shell platform\ndisplay: platform\ndialog: platform\n")
string(APPEND layers "config: dialog platform\nconfig_win32: dialog platform\napp: scene config config_win32\n")
file(WRITE ${tree}/layers.txt "${layers}")

set(expected "")
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 folder)
  list(GET fields 1 header)
  list(GET fields 2 allowed)
  set(file ${folder}/planted_${index}.cpp)
  file(WRITE ${tree}/src/${file} "#include <${header}>\n")
  if(allowed STREQUAL "no")
    list(APPEND expected "${file}")
  endif()
  math(EXPR index "${index} + 1")
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree}/src -DLAYERS=${tree}/layers.txt -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(REMOVE_RECURSE ${tree})

set(named "")
string(REGEX MATCHALL "[a-z_/0-9]+/planted_[0-9]+\\.cpp: includes [^\n]*" lines "${output}")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^[^:]+" file "${line}")
  list(APPEND named ${file})
endforeach()
list(SORT expected)
list(SORT named)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with planted includes:\n${output}")
endif()
if(NOT named STREQUAL expected)
  message(FATAL_ERROR "the check named\n  ${named}\nnot\n  ${expected}\nIt said:\n${output}")
endif()
list(LENGTH expected count)
message(STATUS "the check named the ${count} planted includes, and only those")
