#!/usr/bin/env bash
# Installs what is missing, builds shotnote with its tests, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test
# The documentation's links and the source-tree page first: they need no build and fail fast.
python3 scripts/check-doc-links.py
cmake -S . -B build -DBUILD_TESTING=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j2 -LE 'windows|macos'
bash scripts/test-sanitized.sh
# The Windows programs, then their tests under Wine from the Linux build.
bash scripts/build-windows.sh
ctest --test-dir build --output-on-failure -j2 -L windows
# The universal macOS program and its archive, then the checks of their files.
bash scripts/build-macos.sh
ctest --test-dir build --output-on-failure -j2 -L macos
bash scripts/test-package.sh
bash scripts/test-debian13.sh
bash scripts/fuzz.sh 60
