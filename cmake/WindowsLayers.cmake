# The platform-independent layers built for Windows from the same sources
# as on Linux, with the Win32 implementations of the platform's services
# (src/platform/win32) where Linux has posix/, and their test folders run
# under Wine.
#
# What the Linux build makes with its own tools (the program's resource
# table, the test modules' tables: rescomp, assetgen, drawpicture) comes
# from a Linux build tree: scripts/test-windows builds it first.
set(WAVENEL_HOST_BUILD ${PROJECT_SOURCE_DIR}/build CACHE PATH
  "A Linux build tree of this source whose generated resource tables the Windows build compiles")
set(host_tables
  ${WAVENEL_HOST_BUILD}/src/wavenel_program_resources_table.cpp
  ${WAVENEL_HOST_BUILD}/tests/test_language_table.cpp)
foreach(table IN LISTS host_tables)
  if(NOT EXISTS ${table})
    message(FATAL_ERROR "${table} is missing: build the Linux tree first (scripts/test-windows does)")
  endif()
endforeach()

find_package(Threads REQUIRED)

# MinGW's GCC 12 warns of members of an engaged std::optional as maybe
# uninitialized where the Linux GCC does not (flag_archive.cpp).
add_compile_options(-Wno-maybe-uninitialized)

# A host resource table, as the PE assembler takes it.
function(wavenel_windows_table output input)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -P ${PROJECT_SOURCE_DIR}/cmake/WindowsResourceTable.cmake
    DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/WindowsResourceTable.cmake
    COMMENT "Taking the resource table ${input}"
    VERBATIM)
endfunction()

# The program's resources, and the platform: its portable code over the
# Win32 implementations.
wavenel_windows_table(${PROJECT_BINARY_DIR}/wavenel_program_resources_table.cpp
  ${WAVENEL_HOST_BUILD}/src/wavenel_program_resources_table.cpp)
add_library(wavenel_program_resources STATIC ${PROJECT_BINARY_DIR}/wavenel_program_resources_table.cpp)
target_include_directories(wavenel_program_resources PUBLIC ${PROJECT_SOURCE_DIR}/src)
wavenel_subsystem(platform LIBS wavenel_program_resources Threads::Threads)
target_link_libraries(wavenel_platform PUBLIC wavenel_platform_win32)
target_link_libraries(wavenel_platform_win32 PUBLIC wavenel_platform)
# The texture pixel formats' DXT blocks: libsquish has no MinGW build; the
# coding is our own.
target_sources(wavenel_platform PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/dxt/block_decoding.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/dxt/block_encoding.cpp ${PROJECT_SOURCE_DIR}/src/platform/dxt/own_codec.cpp)

# The render device's GL code, the same sources as on Linux, drawing with
# the GL 3.3 core header generated from the Khronos registry.
wavenel_subsystem(platform/gl LIBS wavenel_platform_win32_gl)
# What links the GL code gets the Win32 window side of it.
target_link_libraries(wavenel_platform_gl PUBLIC wavenel_platform_win32_window)
include(${PROJECT_SOURCE_DIR}/cmake/WindowsResources.cmake)

wavenel_subsystem(library)
wavenel_subsystem(settings)

# The test folders' helpers: the Linux ones where they are portable, the
# Windows ones (tests/windows/support) where they are not.
add_library(wavenel_archive_writer STATIC ${PROJECT_SOURCE_DIR}/tools/flagpack/archive_writer.cpp)
target_include_directories(wavenel_archive_writer PUBLIC ${PROJECT_SOURCE_DIR}/tools)
wavenel_warnings(wavenel_archive_writer)
add_library(wavenel_test_support STATIC ${PROJECT_SOURCE_DIR}/tests/support/temp_dir.cpp
  ${PROJECT_SOURCE_DIR}/tests/windows/support/temp_dir_system.cpp)
target_include_directories(wavenel_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src
  ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(wavenel_test_support PUBLIC wavenel_archive_writer wavenel_platform GTest::gtest)
wavenel_warnings(wavenel_test_support)

# A test folder of the Linux build, compiled for Windows and run under
# Wine: its .cpp files but those named in EXCLUDE (files built on POSIX
# calls the Windows build has not: fork, signals, poll), plus SOURCES.
# Every test has the label windows.
# Usage: wavenel_windows_suite(NAME dir [EXCLUDE files...] [SOURCES files...] DEPS targets...)
function(wavenel_windows_suite name dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;SOURCES;DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${excluded}$")
  endforeach()
  add_executable(${name} ${sources} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/windows/support/test_main.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} wavenel_test_support GTest::gtest GTest::gmock)
  wavenel_warnings(${name})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS windows
    # The first listing boots the Wine prefix (half a minute alone, a few
    # on a loaded machine) while the others wait for it.
    DISCOVERY_TIMEOUT 600)
endfunction()

set(suites ${PROJECT_SOURCE_DIR}/tests)
# The settings file's format and its locking (fork), and SIGTERM, are
# Linux's; the Windows store and watch have their tests in tests/windows/win32.
# The pictures of the assets are read with libpng.
wavenel_windows_suite(windows_suite_platform ${suites}/platform
  EXCLUDE registry_store_test.cpp termination_request_test.cpp assets_test.cpp
  DEPS wavenel_platform)

# Our own DXT coding; its comparison with libsquish is Linux's.
wavenel_windows_suite(windows_suite_dxt ${suites}/platform/dxt EXCLUDE squish_comparison_test.cpp
  DEPS wavenel_platform)

# The small language module of the lookup-order tests, as a DLL.
wavenel_windows_table(${PROJECT_BINARY_DIR}/test_language_table.cpp ${WAVENEL_HOST_BUILD}/tests/test_language_table.cpp)
add_library(test_language MODULE ${PROJECT_BINARY_DIR}/test_language_table.cpp)
target_include_directories(test_language PRIVATE ${PROJECT_SOURCE_DIR}/src)
set_target_properties(test_language PROPERTIES PREFIX "" OUTPUT_NAME FLAGS_Language SUFFIX ".dll"
  LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/language)

# The archive listing runs the Linux flagpack.
# The shipped languages' test runs the Linux program and its modules.
wavenel_windows_suite(windows_suite_library ${suites}/library EXCLUDE flagpack_list_test.cpp shipped_languages_test.cpp
  DEPS wavenel_library)
add_dependencies(windows_suite_library test_language)
target_compile_definitions(windows_suite_library PRIVATE WAVENEL_TEST_LANGUAGE_DIR="${PROJECT_BINARY_DIR}/language")

# The Windows behaviour of the platform and the settings: the real
# registry, files under Windows' rules, console control events.
wavenel_windows_suite(windows_suite_win32 ${PROJECT_SOURCE_DIR}/tests/windows/win32
  SOURCES ${PROJECT_SOURCE_DIR}/tests/windows/support/private_current_user.cpp
    ${PROJECT_SOURCE_DIR}/tests/windows/support/self_child.cpp
  DEPS wavenel_settings)

# A save read back with Wine's own `reg query`, as a user would check it.
add_executable(windows_save_settings ${PROJECT_SOURCE_DIR}/tests/windows/settings_save/save_settings.cpp)
target_link_libraries(windows_save_settings PRIVATE wavenel_settings)
wavenel_warnings(windows_save_settings)
add_test(NAME windows_settings.reg_query_reads_the_saved_values
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/windows/registry_query.py
    --run ${CMAKE_CROSSCOMPILING_EMULATOR} --saver $<TARGET_FILE:windows_save_settings>)
set_tests_properties(windows_settings.reg_query_reads_the_saved_values PROPERTIES LABELS windows)

# Pictures: the decoders' libpng and libjpeg files are Linux's; the
# Windows build has image/stb/ in their place, stb_image and
# stb_image_write from Debian's libstb-dev compiled in.
set(WAVENEL_STB_INCLUDE /usr/include/stb CACHE PATH "Where stb_image.h is (Debian's libstb-dev)")
if(NOT EXISTS ${WAVENEL_STB_INCLUDE}/stb_image.h)
  message(FATAL_ERROR "${WAVENEL_STB_INCLUDE}/stb_image.h is missing: scripts/setup installs libstb-dev")
endif()
wavenel_subsystem(image EXCLUDE "/image_(png|jpeg|png_writer|heif|webp)\\.cpp$")
file(GLOB image_stb_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/image/stb/*.cpp)
target_sources(wavenel_image PRIVATE ${image_stb_sources})
target_include_directories(wavenel_image SYSTEM PRIVATE ${WAVENEL_STB_INCLUDE})
wavenel_subsystem(photos)

# The flag: meshoptimizer has no MinGW build; the strips are our own.
wavenel_subsystem(flag)
target_sources(wavenel_flag PRIVATE ${PROJECT_SOURCE_DIR}/src/flag/strips/joined_strips.cpp)
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/flag/cloth_simulation.cpp
  PROPERTIES COMPILE_OPTIONS "-fno-math-errno;-fvect-cost-model=dynamic" COMPILE_DEFINITIONS WAVENEL_NO_TARGET_CLONES)

# What the Windows build has in place of Linux libraries: the stb
# decoders and the triangle strips.
wavenel_windows_suite(windows_suite_layers ${PROJECT_SOURCE_DIR}/tests/windows/layers DEPS wavenel_flag wavenel_photos)
target_include_directories(windows_suite_layers SYSTEM PRIVATE ${WAVENEL_STB_INCLUDE})

# The strips are checked through meshoptimizer's own unstripify; the
# Windows strips have their test in tests/windows/layers.
wavenel_windows_suite(windows_suite_flag ${suites}/flag EXCLUDE texture_tiles_test.cpp DEPS wavenel_flag)

# The layers above, and the program.
include(${PROJECT_SOURCE_DIR}/cmake/WindowsProgram.cmake)
