# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix):
# cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...
# Libraries built for Windows elsewhere are found where -DCMAKE_FIND_ROOT_PATH=<prefix> says.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_PREFIX}-windres)

# Headers and libraries for Windows only, never the build machine's; its programs still run.
# (list(FIND), not IN_LIST: projects that ask for an old CMake read this file too.)
list(FIND CMAKE_FIND_ROOT_PATH /usr/${MINGW_PREFIX} mingw_root_index)
if(mingw_root_index EQUAL -1)
  list(APPEND CMAKE_FIND_ROOT_PATH /usr/${MINGW_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs carry the C and C++ runtimes and the POSIX threads library inside, so that they run
# with nothing but the system's DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
