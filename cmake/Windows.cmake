# The Windows build (cross-compiled with cmake/mingw-w64-x86_64.cmake): for
# now the Win32 platform pieces and their tests, run under Wine.
if(NOT CMAKE_CROSSCOMPILING)
  message(FATAL_ERROR "The Windows build is cross-compiled: configure with -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake")
endif()

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# Wide-character Windows calls, and no min and max macros from <windows.h>.
add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)

# GoogleTest built for Windows from Debian's sources (the googletest package).
set(WAVENEL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, built for the target")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${WAVENEL_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

# A GoogleTest executable for Windows made of the .cpp files of a folder,
# each test its own CTest case, run through Wine. It has its own main
# (tests/windows/support/test_main.cpp), which writes plain \n lines so the
# test listing reads the same as on Linux.
# Usage: wavenel_windows_tests(NAME dir [SERIAL] DEPS targets... [LABELS label])
function(wavenel_windows_tests name dir)
  cmake_parse_arguments(ARG "SERIAL" "" "DEPS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/windows/support/test_main.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  wavenel_warnings(${name})
  set(serial FALSE)
  if(ARG_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${ARG_LABELS}" RUN_SERIAL ${serial}
    # The first listing boots the Wine prefix (half a minute alone, a few
    # on a loaded machine) while the others wait for it.
    DISCOVERY_TIMEOUT 600)
endfunction()

enable_testing()
add_subdirectory(src/platform/win32)
include(cmake/WindowsLayers.cmake)
include(cmake/WindowsDialog.cmake)
add_subdirectory(tests/windows)
