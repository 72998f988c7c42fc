# Cross-compiling for macOS on one of the Mac's two processors with Zig: its clang, the macOS
# headers and libSystem stubs it carries, its libc++ and its Mach-O linker.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/zig-macos.cmake -DSHOTNOTE_MACOS_ARCH=arm64|x86_64 \
#         -DSHOTNOTE_ZIG_TOOLS=<folder> ...
# CMake runs each tool as a program of its own: <folder> holds cc, c++, ar and ranlib, which run
# `zig cc`, `zig c++`, `zig ar` and `zig ranlib`, the compilers with the Zig target of that
# processor and the oldest macOS the programs start on (scripts/build-macos.sh writes them).
# Libraries built for macOS elsewhere are found where -DCMAKE_FIND_ROOT_PATH=<prefix> says.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR ${SHOTNOTE_MACOS_ARCH})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SHOTNOTE_MACOS_ARCH SHOTNOTE_ZIG_TOOLS)

set(CMAKE_C_COMPILER ${SHOTNOTE_ZIG_TOOLS}/cc)
set(CMAKE_CXX_COMPILER ${SHOTNOTE_ZIG_TOOLS}/c++)
set(CMAKE_AR ${SHOTNOTE_ZIG_TOOLS}/ar CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${SHOTNOTE_ZIG_TOOLS}/ranlib CACHE FILEPATH "Ranlib")
# No SDK path, -arch or -mmacosx-version-min: Zig brings its own SDK, and its target says the
# processor and the minimum version. The few system headers that Zig's lack, for calls that
# libSystem has, are in zig-macos-include.
set(CMAKE_OSX_SYSROOT "" CACHE PATH "No SDK: Zig carries the macOS headers")
set(CMAKE_OSX_DEPLOYMENT_TARGET "" CACHE STRING "Set by the Zig target instead")
set(CMAKE_OSX_ARCHITECTURES "" CACHE STRING "One processor a build")
set(CMAKE_C_FLAGS_INIT "-isystem ${CMAKE_CURRENT_LIST_DIR}/zig-macos-include")
set(CMAKE_CXX_FLAGS_INIT "${CMAKE_C_FLAGS_INIT}")

# Headers and libraries for macOS only, never the build machine's; its programs still run.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
