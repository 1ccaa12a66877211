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

# A subsystem: one static library, wavenel_ and its folder's path with _
# for /, made of the .cpp files of one folder under src/ (not its
# subfolders) but those matching EXCLUDE. It links the layers that
# cmake/Layers.cmake gives the folder; LIBS are the outside libraries it
# links besides, never a layer.
# Usage: wavenel_subsystem(folder [EXCLUDE regex] [LIBS targets...])
function(wavenel_subsystem folder)
  cmake_parse_arguments(ARG "" "EXCLUDE" "LIBS" ${ARGN})
  get_property(declared GLOBAL PROPERTY WAVENEL_LAYER_DECLARED_${folder})
  if(NOT declared)
    message(FATAL_ERROR "${folder}/ is no layer of cmake/Layers.cmake")
  endif()
  foreach(lib IN LISTS ARG_LIBS)
    if(TARGET ${lib})
      get_target_property(layer ${lib} WAVENEL_FOLDER)
      if(layer)
        message(FATAL_ERROR "${folder}/ links the layer ${layer}/ outside cmake/Layers.cmake")
      endif()
    endif()
  endforeach()
  get_property(deps GLOBAL PROPERTY WAVENEL_LAYER_DEPS_${folder})
  list(TRANSFORM deps REPLACE "/" "_")
  list(TRANSFORM deps PREPEND wavenel_)
  string(REPLACE "/" "_" name wavenel_${folder})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${deps} ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON WAVENEL_FOLDER ${folder})
  wavenel_warnings(${name})
endfunction()

define_property(TARGET PROPERTY WAVENEL_FOLDER
  BRIEF_DOCS "The folder under src/ a subsystem is built from"
  FULL_DOCS "Read by the layer check.")

# A GoogleTest executable made of the .cpp files of a tests/ folder (those
# matching INCLUDE and not EXCLUDE), registered with CTest.
# With SERIAL its tests run alone (they share the display and its focus).
# Usage: wavenel_tests(NAME dir [INCLUDE regex] [EXCLUDE regex] [SERIAL] DEPS targets... [LABELS labels...])
function(wavenel_tests name dir)
  cmake_parse_arguments(ARG "SERIAL" "INCLUDE;EXCLUDE" "DEPS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(ARG_INCLUDE)
    list(FILTER sources INCLUDE REGEX "/${ARG_INCLUDE}$")
  endif()
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${ARG_EXCLUDE}$")
  endif()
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
# With MODULE the table becomes a loadable shared object (a language module);
# PO names a translator's catalogue whose language the module then holds
# (the manifest's texts only).
function(wavenel_resources target manifest symbol)
  cmake_parse_arguments(ARG "MODULE" "PO" "SEARCH;DEPENDS" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_table.cpp)
  set(search_args)
  foreach(dir ${ARG_SEARCH})
    list(APPEND search_args --search ${dir})
  endforeach()
  if(ARG_PO)
    list(APPEND search_args --po ${ARG_PO})
  endif()
  add_custom_command(
    OUTPUT ${out}
    COMMAND rescomp ${manifest} ${out} --symbol ${symbol} --depfile ${out}.d ${search_args}
    DEPENDS rescomp ${manifest} ${ARG_PO} ${ARG_DEPENDS}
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

# The link buttons' address (src/dialog/link_target.cpp): the home page,
# and the documentation's path from the program's folder. Called where the
# dialog library is made.
function(wavenel_link_target doc_from_program)
  set_property(SOURCE ${PROJECT_SOURCE_DIR}/src/dialog/link_target.cpp APPEND PROPERTY COMPILE_DEFINITIONS
    WAVENEL_HOMEPAGE="${WAVENEL_HOMEPAGE}" WAVENEL_INSTALLED_DOC="${doc_from_program}")
endfunction()
