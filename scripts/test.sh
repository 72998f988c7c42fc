#!/usr/bin/env bash
# Installs what is missing, builds shotnote with its tests, and runs every test. Each step says
# when it starts, in seconds since the start, so a slow step shows in the log.
set -euo pipefail
cd "$(dirname "$0")/.."

step() {
    echo "== test.sh, ${SECONDS} s: $*"
    "$@"
}

step bash scripts/install-deps.sh test
# The documentation's links and the source-tree page first: they need no build and fail fast.
step python3 scripts/dev/check-doc-links.py
step cmake -S . -B build -DBUILD_TESTING=ON
step cmake --build build -j"$(nproc)"
step ctest --test-dir build --output-on-failure -j2 -LE 'windows|macos'
step bash scripts/dev/test-sanitized.sh
# The Windows programs, then their tests under Wine from the Linux build.
step bash scripts/build-windows.sh
step ctest --test-dir build --output-on-failure -j2 -L windows
# The universal macOS program and its archive, then the checks of their files.
step bash scripts/build-macos.sh
step ctest --test-dir build --output-on-failure -j2 -L macos
step bash scripts/dev/test-package.sh
step bash scripts/dev/test-debian13.sh
step bash scripts/dev/fuzz.sh 60
echo "== test.sh, ${SECONDS} s: every step passed"
