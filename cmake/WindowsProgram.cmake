# The program's upper layers built for Windows from the same sources as on
# Linux: the display framework, the shell, the scene and the dialog's
# toolkit-free logic. Where Linux links the SDL side of the platform, these
# link the Win32 one (through wavenel_platform and wavenel_platform_gl).
wavenel_subsystem(display)

wavenel_subsystem(shell)
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/shell/command_line.cpp
  PROPERTIES COMPILE_DEFINITIONS "WAVENEL_VERSION=\"${PROJECT_VERSION}\";WAVENEL_LICENSE=\"${WAVENEL_LICENSE}\"")

wavenel_subsystem(scene)

add_subdirectory(${PROJECT_SOURCE_DIR}/src/dialog ${PROJECT_BINARY_DIR}/src/dialog)

# The program, Wavenel.scr: the Linux program's parts with the Win32
# dialog (cmake/WindowsDialog.cmake) in place of the Qt one and without the
# off-screen snapshot, an entry point of its own (src/app/windows_*.cpp),
# a GUI program (no console window), its icon, dialog templates and other
# resources compiled with windres.
file(GLOB windows_app_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/app/windows_*.cpp)
add_executable(wavenel WIN32 ${windows_app_sources} ${PROJECT_SOURCE_DIR}/src/app/main_dialog.cpp
  ${PROJECT_SOURCE_DIR}/src/app/program_parts.cpp)
target_link_libraries(wavenel PRIVATE wavenel_scene wavenel_config_win32)
# The entry point is wmain: the arguments as UTF-16.
target_compile_options(wavenel PRIVATE -municode)
target_link_options(wavenel PRIVATE -municode)
set_target_properties(wavenel PROPERTIES OUTPUT_NAME Wavenel SUFFIX .scr)
wavenel_warnings(wavenel)
wavenel_windows_resources(wavenel ${PROJECT_SOURCE_DIR}/resources/resources.txt SEARCH ${WAVENEL_HOST_BUILD}/assets)
wavenel_windows_manifest(wavenel)

# The flag archive rides at the end of the program file, as on Linux: the
# host build's flagpack makes it once for both and appends it here. A new
# archive relinks the program, which appends it again.
set(WAVENEL_HOST_FLAGPACK ${WAVENEL_HOST_BUILD}/tools/flagpack/flagpack CACHE FILEPATH
  "The Linux build's flagpack, which appends the flag archive")
set(WAVENEL_HOST_ARCHIVE ${WAVENEL_HOST_BUILD}/flags/flags.archive CACHE FILEPATH
  "The flag archive the Linux build made")
foreach(host_file IN ITEMS ${WAVENEL_HOST_FLAGPACK} ${WAVENEL_HOST_ARCHIVE})
  if(NOT EXISTS ${host_file})
    message(FATAL_ERROR "${host_file} is missing: build the Linux tree first (scripts/test-windows does)")
  endif()
endforeach()
set_property(TARGET wavenel APPEND PROPERTY LINK_DEPENDS ${WAVENEL_HOST_ARCHIVE})
add_custom_command(TARGET wavenel POST_BUILD
  COMMAND ${WAVENEL_HOST_FLAGPACK} append $<TARGET_FILE:wavenel> ${WAVENEL_HOST_ARCHIVE} VERBATIM)

# The languages: the module the Linux build made from each catalogue, its
# table taken for Windows as a DLL in the folder "languages" beside the
# program.
file(GLOB catalogues CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/po/*.po)
set(language_targets)
foreach(po ${catalogues})
  get_filename_component(code ${po} NAME_WE)
  wavenel_windows_table(${PROJECT_BINARY_DIR}/language_${code}_table.cpp
    ${WAVENEL_HOST_BUILD}/src/language_${code}_table.cpp)
  add_library(language_${code} MODULE ${PROJECT_BINARY_DIR}/language_${code}_table.cpp)
  target_include_directories(language_${code} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  set_target_properties(language_${code} PROPERTIES PREFIX "" OUTPUT_NAME ${code} SUFFIX ".dll"
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/languages)
  add_dependencies(wavenel language_${code})
  list(APPEND language_targets language_${code})
endforeach()

# The zip users download: the program without its debugging sections
# (stripping drops what follows the program's image, so the archive is
# appended again after it), and a short read-me.
set(zip_dir ${PROJECT_BINARY_DIR}/zip)
set(windows_zip ${PROJECT_BINARY_DIR}/Wavenel-${PROJECT_VERSION}-win64.zip)
set(VERSION ${PROJECT_VERSION})
configure_file(${PROJECT_SOURCE_DIR}/desktop/windows/Read-me.txt ${zip_dir}/Read-me.txt @ONLY NEWLINE_STYLE CRLF)
add_custom_command(OUTPUT ${windows_zip}
  COMMAND ${CMAKE_STRIP} -o ${zip_dir}/Wavenel.scr $<TARGET_FILE:wavenel>
  COMMAND ${WAVENEL_HOST_FLAGPACK} append ${zip_dir}/Wavenel.scr ${WAVENEL_HOST_ARCHIVE}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${windows_zip}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_BINARY_DIR}/languages ${zip_dir}/languages
  COMMAND ${CMAKE_COMMAND} -E tar cf ${windows_zip} --format=zip Wavenel.scr Read-me.txt languages
  WORKING_DIRECTORY ${zip_dir}
  DEPENDS wavenel ${language_targets} ${zip_dir}/Read-me.txt ${WAVENEL_HOST_ARCHIVE}
  COMMENT "Packing Wavenel-${PROJECT_VERSION}-win64.zip"
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${windows_zip})

# The version resource: product, version, makers and licence, as the file's
# Properties show them.
configure_file(${PROJECT_SOURCE_DIR}/desktop/windows/version.rc.in ${PROJECT_BINARY_DIR}/wavenel_version.rc @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/wavenel_version.o
  COMMAND ${CMAKE_RC_COMPILER} --codepage=1252 -O coff ${PROJECT_BINARY_DIR}/wavenel_version.rc
    ${PROJECT_BINARY_DIR}/wavenel_version.o
  DEPENDS ${PROJECT_BINARY_DIR}/wavenel_version.rc
  COMMENT "Compiling the version resource"
  VERBATIM)
target_sources(wavenel PRIVATE ${PROJECT_BINARY_DIR}/wavenel_version.o)
