# Helpers shared by every subsystem's CMakeLists.

# Warnings for our own code only; system headers stay quiet. They are
# errors with WAVENEL_WERROR (the test script and CI), not in a release
# build, where a newer compiler's new warning must not stop the build.
function(wavenel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(WAVENEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The .cpp files of a folder (not its subfolders) whose names match
# include (all when empty) and not exclude, into out.
function(wavenel_sources out dir include exclude)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(include)
    list(FILTER sources INCLUDE REGEX "/${include}$")
  endif()
  if(exclude)
    list(FILTER sources EXCLUDE REGEX "/${exclude}$")
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# A subsystem library made of the .cpp files in its folder (not in
# subfolders) whose names match INCLUDE (default: all) and not EXCLUDE.
# Usage: wavenel_subsystem(NAME dir [INCLUDE regex] [EXCLUDE regex] DEPS targets...)
function(wavenel_subsystem name dir)
  cmake_parse_arguments(ARG "" "INCLUDE;EXCLUDE" "DEPS" ${ARGN})
  wavenel_sources(sources ${dir} "${ARG_INCLUDE}" "${ARG_EXCLUDE}")
  if(sources)
    add_library(${name} STATIC ${sources})
  else()
    add_library(${name} INTERFACE)
  endif()
  get_target_property(kind ${name} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  else()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    wavenel_warnings(${name})
  endif()
endfunction()

# A GoogleTest executable made of the .cpp files of a tests/ folder (those
# matching INCLUDE and not EXCLUDE), registered with CTest.
# With SERIAL its tests run alone (they share the display and its focus).
# Usage: wavenel_tests(NAME dir [INCLUDE regex] [EXCLUDE regex] [SERIAL] DEPS targets... [LABELS labels...])
function(wavenel_tests name dir)
  cmake_parse_arguments(ARG "SERIAL" "INCLUDE;EXCLUDE" "DEPS;LABELS" ${ARGN})
  wavenel_sources(sources ${dir} "${ARG_INCLUDE}" "${ARG_EXCLUDE}")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  wavenel_warnings(${name})
  set(serial FALSE)
  if(ARG_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${ARG_LABELS}" RUN_SERIAL ${serial}
    DISCOVERY_TIMEOUT 60)
endfunction()

# A Google Benchmark executable made of every .cpp in a bench/ folder.
function(wavenel_bench name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  wavenel_warnings(${name})
endfunction()

# Compiles a resources folder (a manifest and the files it names) into a
# linkable table. SYMBOL is the table's exported name; SEARCH adds folders
# in which the manifest's files are looked for after the manifest's own.
# With MODULE the table becomes a loadable shared object (a language module).
function(wavenel_resources target manifest symbol)
  cmake_parse_arguments(ARG "MODULE" "" "SEARCH;DEPENDS" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_table.cpp)
  set(search_args)
  foreach(dir ${ARG_SEARCH})
    list(APPEND search_args --search ${dir})
  endforeach()
  add_custom_command(
    OUTPUT ${out}
    COMMAND rescomp ${manifest} ${out} --symbol ${symbol} --depfile ${out}.d ${search_args}
    DEPENDS rescomp ${manifest} ${ARG_DEPENDS}
    DEPFILE ${out}.d
    COMMENT "Compiling resources ${manifest}"
    VERBATIM)
  if(ARG_MODULE)
    add_library(${target} MODULE ${out})
  else()
    add_library(${target} STATIC ${out})
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()
