#!/usr/bin/env bash
# Builds shotnote for 64-bit Windows on Debian, as root: build-windows/shotnote.exe, one
# executable that needs no DLL besides the system's own, and the release zip
# build-windows/shotnote-<version>-win64.zip, and the installer
# build-windows/shotnote-<version>-win64-setup.exe (makensis), and the helper programs of the
# tests under Wine in build-windows/tests (ctest -L windows). Installs what is missing first.
#
# Exiv2 and expat are built for Windows as static libraries from the Debian source packages of
# this machine's release (zlib comes built, from libz-mingw-w64-dev), with MinGW-w64 and
# cmake/mingw-w64-x86_64.cmake, into build-windows/deps/prefix. A later run reuses them as long
# as the recipe below is unchanged; remove build-windows/deps to build them from newer sources.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh windows

build="$PWD/build-windows"
deps="$build/deps"
prefix="$deps/prefix"
toolchain="$PWD/cmake/mingw-w64-x86_64.cmake"

# quietly, fetch_debian_sources (Debian's source packages, through an apt configuration of this
# build's own) and build_expat_and_exiv2.
# shellcheck source=scripts/lib/cross-build.sh
source scripts/lib/cross-build.sh

# Builds expat and Exiv2 for Windows and installs them, with their CMake packages, into the
# prefix. Everything this function does is its recipe: a change to it rebuilds the libraries.
build_libraries() {
    rm -rf "$deps/src" "$deps/build" "$prefix" "$deps/fetch.log"
    mkdir -p "$deps/src" "$deps/build"
    (cd "$deps/src" && fetch_debian_sources expat exiv2)
    local common=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
        -DBUILD_SHARED_LIBS=OFF -Wno-dev)

    build_expat_and_exiv2 "$deps/build" "${common[@]}"
}

recipe="$( (declare -f derive_source_entries fetch_debian_sources build_expat_and_exiv2 \
    build_libraries
    cat "$toolchain") | sha256sum | cut -d' ' -f1)"
if [[ "$(cat "$prefix/recipe" 2>/dev/null)" != "$recipe" ]]; then
    echo "build-windows: building expat and Exiv2 for Windows from Debian's sources"
    build_libraries
    echo "$recipe" >"$prefix/recipe"
fi

# shotnote itself, with the project's CMake as any Windows build uses it, and the tests' copies
# of the programs with shorter limits beside it (short-limits/), which no package holds.
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DZLIB_USE_STATIC_LIBS=ON -DBUILD_TESTING=OFF \
    -DSHOTNOTE_SHORT_LIMITS_COPIES=ON >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
(cd "$build" && cpack -G "ZIP;NSIS" >/dev/null)
# The programs that the tests labelled windows run beside it under Wine: the clipboard layer
# alone, and those that seed the clipboard, read it back and read the version resource and the
# user's PATH.
cmake -S tests/wine/helpers -B "$build/tests" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build/tests" -j"$(nproc)" >/dev/null
echo "build-windows: $build/shotnote.exe, $(ls "$build"/shotnote-*-win64.zip)," \
    "$(ls "$build"/shotnote-*-win64-setup.exe)"
