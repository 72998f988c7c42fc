# shellcheck shell=bash disable=SC2034 # the scripts that source it read `deb`
# Building shotnote's Debian package, for the scripts that do it: scripts/install.sh and
# scripts/dev/test-package.sh.

# build_debian_package FOLDER: builds the package for this machine's Debian release in FOLDER,
# a Release build without the tests, and sets `deb` to the package file's absolute path.
build_debian_package() {
    local folder=$1
    cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$folder" -j"$(nproc)"
    rm -f "$folder"/shotnote_*.deb
    (cd "$folder" && cpack -G DEB >/dev/null)
    local debs=("$folder"/shotnote_*.deb)
    deb=$(realpath "${debs[0]}")
}
