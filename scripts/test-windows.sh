#!/usr/bin/env bash
# Tests the Windows clipboard layer without Windows: cross-compiles publishText with the layer
# into a small program (tests/windows), runs it under Wine, and reads the clipboard back with
# GetClipboardData(CF_TEXT) in a second program. Needs g++-mingw-w64-x86-64-posix and wine64
# (bash scripts/install-deps.sh test).
set -euo pipefail
cd "$(dirname "$0")/.."

build="$PWD/build-windows"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
for tool in x86_64-w64-mingw32-g++-posix "$wine" "$wineserver"; do
    if ! command -v "$tool" >/dev/null; then
        echo "test-windows: $tool is missing (bash scripts/install-deps.sh test)" >&2
        exit 1
    fi
done

cmake -S tests/windows -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 >/dev/null

# A prefix of our own, no Wine debug noise, and no display: Wine's clipboard lives in its
# server and needs none, and with a display it would also take the desktop's clipboard.
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY

# The clipboard lives in the wineserver, which would otherwise exit between the two
# programs; kept alive on purpose, it is ended on every way out of this script.
mkdir -p "$WINEPREFIX"
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true; "$wineserver" -w 2>/dev/null || true' EXIT
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    "$wine" wineboot --init </dev/null >/dev/null 2>&1
fi

failures=0
# check NAME TEXT EXPECTED: publishes TEXT, then reads the clipboard in another process.
check() {
    local name="$1" text="$2" expected="$3"
    local published="$build/$name.publish" pasted="$build/$name.pasted" block="$build/$name.block"
    if ! "$wine" "$build/publish_text.exe" "$text" </dev/null >"$published" 2>&1; then
        echo "FAIL $name: publish_text: $(cat "$published")"
        failures=$((failures + 1))
        return
    fi
    if ! "$wine" "$build/read_clipboard.exe" </dev/null >"$pasted" 2>"$block"; then
        echo "FAIL $name: read_clipboard: $(cat "$block")"
        failures=$((failures + 1))
        return
    fi
    # Wine reports the size the block was allocated with.
    if ! printf '%s' "$expected" | cmp -s - "$pasted" || ! grep -qx 'block of 257 bytes' "$block"; then
        echo "FAIL $name: expected \"$expected\" in a block of 257 bytes," \
            "read \"$(cat "$pasted")\" ($(cat "$block"))"
        failures=$((failures + 1))
        return
    fi
    echo "ok   $name"
}

line='Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1'
check default-line "$line" "$line"
# Longer than a text field holds: the first 255 characters arrive, ended by the zero byte.
check longest-line "$(printf 'a%.0s' {1..300})" "$(printf 'a%.0s' {1..255})"
# After the text above: the clipboard is emptied and holds an empty text.
check empty-line '' ''

if ((failures > 0)); then
    echo "test-windows: $failures of 3 checks failed" >&2
    exit 1
fi
echo "test-windows: all 3 checks passed"
