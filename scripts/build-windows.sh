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

# quietly, and derive_source_entries and fetch_debian_sources: Debian's source packages,
# through an apt configuration of this build's own.
# shellcheck source=scripts/cross-build.sh
source scripts/cross-build.sh

# Builds expat and Exiv2 for Windows and installs them, with their CMake packages, into the
# prefix. Everything this function does is its recipe: a change to it rebuilds the libraries.
build_libraries() {
    rm -rf "$deps/src" "$deps/build" "$prefix" "$deps/fetch.log"
    mkdir -p "$deps/src" "$deps/build"
    (cd "$deps/src" && fetch_debian_sources expat exiv2)
    local common=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
        -DBUILD_SHARED_LIBS=OFF -Wno-dev)

    # Static, without its programs: Exiv2's XMP support parses with it. Its source package
    # keeps the library in a folder of the upstream repository's layout, or at the top.
    local expat_source
    for expat_source in "$deps"/src/expat-*/expat "$deps"/src/expat-*; do
        [[ -f "$expat_source/CMakeLists.txt" ]] && break
    done
    quietly "$deps/build/expat-configure.log" cmake -S "$expat_source" -B "$deps/build/expat" \
        "${common[@]}" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF \
        -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF \
        -DEXPAT_BUILD_PKGCONFIG=OFF
    # Debian's security patches test "XML_DTD == 1", as its autotools build defines it; the
    # CMake build defines the macro empty.
    sed -i 's/^#define XML_DTD$/#define XML_DTD 1/' "$deps/build/expat/expat_config.h"
    quietly "$deps/build/expat-build.log" cmake --build "$deps/build/expat" -j2 --target install

    # The readers Debian's own build has (XMP, PNG through zlib, BMFF, video), without the
    # network access, translations and programs that shotnote does not use. Options of one
    # release line that the other lacks are ignored by it.
    quietly "$deps/build/exiv2-configure.log" cmake -S "$(echo "$deps"/src/exiv2-*/)" \
        -B "$deps/build/exiv2" "${common[@]}" \
        -DZLIB_USE_STATIC_LIBS=ON -DEXIV2_ENABLE_XMP=ON -DEXIV2_ENABLE_PNG=ON \
        -DEXIV2_ENABLE_BMFF=ON -DEXIV2_ENABLE_VIDEO=ON -DEXIV2_ENABLE_NLS=OFF \
        -DEXIV2_ENABLE_WEBREADY=OFF -DEXIV2_ENABLE_BROTLI=OFF -DEXIV2_ENABLE_INIH=OFF \
        -DEXIV2_BUILD_SAMPLES=OFF -DEXIV2_BUILD_EXIV2_COMMAND=OFF -DEXIV2_BUILD_UNIT_TESTS=OFF \
        -DEXIV2_BUILD_DOC=OFF -DEXIV2_ENABLE_DYNAMIC_RUNTIME=OFF
    quietly "$deps/build/exiv2-build.log" cmake --build "$deps/build/exiv2" -j2 --target install
}

recipe="$( (declare -f derive_source_entries fetch_debian_sources build_libraries
    cat "$toolchain") | sha256sum | cut -d' ' -f1)"
if [[ "$(cat "$prefix/recipe" 2>/dev/null)" != "$recipe" ]]; then
    echo "build-windows: building expat and Exiv2 for Windows from Debian's sources"
    build_libraries
    echo "$recipe" >"$prefix/recipe"
fi

# shotnote itself, with the project's CMake as any Windows build uses it.
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DZLIB_USE_STATIC_LIBS=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j2 >/dev/null
(cd "$build" && cpack -G "ZIP;NSIS" >/dev/null)
# The programs that the tests labelled windows run beside it under Wine: the clipboard layer
# alone, and those that seed the clipboard, read it back and read the version resource and the
# user's PATH.
cmake -S tests/windows -B "$build/tests" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build/tests" -j2 >/dev/null
echo "build-windows: $build/shotnote.exe, $(ls "$build"/shotnote-*-win64.zip)," \
    "$(ls "$build"/shotnote-*-win64-setup.exe)"
