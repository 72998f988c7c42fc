#!/usr/bin/env bash
# Installs the Debian packages that building and testing shotnote need, if any is missing.
# Usage: install-deps.sh [build|test]   (build: what the program needs; test: also the tests')
set -euo pipefail

packages=(g++ cmake make pkg-config libexiv2-dev libxcb1-dev)
if [[ "${1:-build}" == test ]]; then
    packages+=(libgtest-dev xvfb xclip clang libclang-rt-14-dev)
else
    # Running the program on a machine without a desktop still needs an X server to hold the
    # clipboard, and a client to read it back.
    packages+=(xvfb xclip)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if ((${#missing[@]} > 0)); then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
