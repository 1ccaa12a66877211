# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the posix
# thread model, for std::thread and std::mutex), and runs what it builds
# under Wine.
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(WAVENEL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${WAVENEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WAVENEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${WAVENEL_MINGW_TRIPLE}-windres)

# Headers and libraries come from the MinGW tree only; programs (python3,
# the host's tools) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${WAVENEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime, libgcc and winpthreads linked in, so a program runs
# with no DLL beside it: only the system's own DLLs are imported.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# CTest and gtest discovery run the programs through Wine, with the Wine
# prefix kept in the build tree and booted once.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${CMAKE_BINARY_DIR}/wine)
