# Win32 resources: a manifest of the program's kind turned into a resource
# script by the Linux build's rescomp (--rc), compiled with windres into an
# object that a Windows program or DLL links.
set(WAVENEL_HOST_RESCOMP ${WAVENEL_HOST_BUILD}/tools/rescomp/rescomp CACHE FILEPATH
  "The Linux build's rescomp, which writes the resource scripts")
if(NOT EXISTS ${WAVENEL_HOST_RESCOMP})
  message(FATAL_ERROR "${WAVENEL_HOST_RESCOMP} is missing: build the Linux tree first (scripts/test-windows does)")
endif()

# Usage: wavenel_windows_resources(target manifest [SEARCH dirs...] [DEPENDS files...])
# adds the compiled resources of manifest to target.
function(wavenel_windows_resources target manifest)
  cmake_parse_arguments(ARG "" "" "SEARCH;DEPENDS" ${ARGN})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.o)
  set(search_args)
  foreach(dir ${ARG_SEARCH})
    list(APPEND search_args --search ${dir})
  endforeach()
  add_custom_command(OUTPUT ${script}
    COMMAND ${WAVENEL_HOST_RESCOMP} ${manifest} ${script} --rc --depfile ${script}.d ${search_args}
    DEPENDS ${WAVENEL_HOST_RESCOMP} ${manifest} ${ARG_DEPENDS}
    DEPFILE ${script}.d
    COMMENT "Writing the resource script of ${manifest}"
    VERBATIM)
  # The script's texts are code page 1252 bytes, as the program's are.
  add_custom_command(OUTPUT ${object}
    COMMAND ${CMAKE_RC_COMPILER} --codepage=1252 -O coff ${script} ${object}
    DEPENDS ${script}
    COMMENT "Compiling the resources of ${manifest} with windres"
    VERBATIM)
  target_sources(${target} PRIVATE ${object})
endfunction()

# The resources as Windows finds them in a module.
add_library(wavenel_native_resources STATIC ${PROJECT_SOURCE_DIR}/src/platform/win32/native_resource_module.cpp)
target_include_directories(wavenel_native_resources PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(wavenel_native_resources PUBLIC wavenel_platform)
wavenel_warnings(wavenel_native_resources)

# The application manifest (resource 1 of type 24, RT_MANIFEST): DPI
# awareness, common controls 6, the Windows versions the program knows.
set(WAVENEL_MANIFEST ${PROJECT_SOURCE_DIR}/desktop/windows/Wavenel.manifest)
function(wavenel_windows_manifest target)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_manifest.rc)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${target}_manifest.o)
  file(CONFIGURE OUTPUT ${script} CONTENT "1 24 \"${WAVENEL_MANIFEST}\"\n")
  add_custom_command(OUTPUT ${object}
    COMMAND ${CMAKE_RC_COMPILER} -O coff ${script} ${object}
    DEPENDS ${script} ${WAVENEL_MANIFEST}
    COMMENT "Compiling the manifest of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${object})
endfunction()
