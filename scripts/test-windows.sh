#!/usr/bin/env bash
# Tests the Windows program under Wine, build-windows/shotnote.exe end to end: the usage, the
# line on the clipboard and the failures. Its own behaviour on Windows (the clipboard call order,
# the console, the headers, the zip, the clipboard layer alone, the balloons, the installer) is
# tested by ctest -L windows (tests/wine). Run scripts/build-windows.sh first; scripts/test.sh
# does.
#
# The clipboard is seeded and read back by programs of tests/windows, each in a process of its
# own; the photos are written through Exiv2 by a Linux program of the tests
# (tests/support/make_test_photos.cpp). Needs wine64 (bash scripts/install-deps.sh test).
set -euo pipefail
cd "$(dirname "$0")/.."

build="$PWD/build-windows"
helpers="$build/tests"
shotnote="$build/shotnote.exe"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
for tool in "$wine" "$wineserver"; do
    if ! command -v "$tool" >/dev/null; then
        echo "test-windows: $tool is missing (bash scripts/install-deps.sh test)" >&2
        exit 1
    fi
done
for program in "$shotnote" "$helpers/seed_clipboard.exe" "$helpers/read_clipboard.exe"; do
    if [[ ! -f "$program" ]]; then
        echo "test-windows: $program is missing (bash scripts/build-windows.sh)" >&2
        exit 1
    fi
done

cmake -S . -B build >/dev/null
cmake --build build -j2 --target make_test_photos >/dev/null

# A prefix of our own, no Wine debug noise, and no display: Wine's clipboard lives in its
# server and needs none, and with a display it would also take the desktop's clipboard. Wine's
# consoles on a terminal write in the locale's character set.
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEARCH=win64 LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

work="$(mktemp -d)"
# The clipboard lives in the wineserver, which would otherwise exit between two programs; kept
# alive on purpose, it is ended on every way out of this script.
mkdir -p "$WINEPREFIX"
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true; "$wineserver" -w 2>/dev/null || true; rm -rf "$work"' EXIT
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    "$wine" wineboot --init </dev/null >/dev/null 2>&1
fi
# The first program starts Wine's desktop process, which empties the clipboard as it comes up.
"$wine" "$helpers/seed_clipboard.exe" "" </dev/null >/dev/null

photos="$work/photos"
mkdir -p "$photos"
build/tests/support/make_test_photos "$photos"
cp tests/data/*.mp4 "$photos/"

failures=0
checks=0
pass() {
    checks=$((checks + 1))
    echo "ok   $1"
}
# fail NAME WHAT...
fail() {
    checks=$((checks + 1))
    failures=$((failures + 1))
    echo "FAIL $1: ${*:2}"
}

# The path as a Windows program is given it: Wine's drive Z: is the root folder.
win_path() {
    local path="${1//\//\\}"
    printf 'Z:%s' "$path"
}

# run NAME ARGUMENTS...: runs shotnote.exe; sets `status`, and its outputs are in
# $work/NAME.out and $work/NAME.err.
run() {
    local name="$1"
    shift
    status=0
    timeout 60 "$wine" "$shotnote" "$@" </dev/null >"$work/$name.out" 2>"$work/$name.err" ||
        status=$?
}

seed() {
    timeout 60 "$wine" "$helpers/seed_clipboard.exe" "$1" </dev/null >/dev/null
}

# read_back NAME: what the clipboard holds, as read_clipboard.exe reports it, in $work/NAME.clip.
read_back() {
    timeout 60 "$wine" "$helpers/read_clipboard.exe" </dev/null >"$work/$1.clip"
}

# item NAME KEY: one line of the report of read_back, without its key.
item() {
    sed -n "s/^$2: //p" "$work/$1.clip"
}

# expect_line NAME LINE ARGUMENTS...: the run succeeds in silence, and the clipboard holds LINE
# as CF_TEXT, the first format, in a block of 257 bytes, and as CF_UNICODETEXT beside it.
expect_line() {
    local name="$1" line="$2"
    shift 2
    seed "seed ✓ $name"
    run "$name" "$@"
    read_back "$name"
    local formats
    formats="$(item "$name" formats)"
    if ((status != 0)); then
        fail "$name" "status $status, output \"$(cat "$work/$name.out" "$work/$name.err")\""
    elif [[ -s "$work/$name.out" || -s "$work/$name.err" ]]; then
        fail "$name" "printed \"$(cat "$work/$name.out" "$work/$name.err")\""
    elif [[ "$formats" != "CF_TEXT CF_UNICODETEXT"* ]]; then
        fail "$name" "formats on the clipboard: $formats"
    elif [[ "$(item "$name" "CF_TEXT block")" != "257 bytes" ]]; then
        fail "$name" "CF_TEXT in a block of $(item "$name" "CF_TEXT block"), not 257 bytes"
    elif [[ "$(item "$name" CF_TEXT)" != "$line" ]]; then
        fail "$name" "CF_TEXT holds \"$(item "$name" CF_TEXT)\", not \"$line\""
    elif [[ "$(item "$name" CF_UNICODETEXT)" != "$line" ]]; then
        fail "$name" "CF_UNICODETEXT holds \"$(item "$name" CF_UNICODETEXT)\", not \"$line\""
    else
        pass "$name"
    fi
}

# expect_failure NAME MESSAGE ARGUMENTS...: the run prints the one line "Error 'MESSAGE'"
# (with the C runtime's CR LF), ends with status 255, and leaves the seeded clipboard alone.
expect_failure() {
    local name="$1" message="$2"
    shift 2
    local seed_text="seed ✓ $name"
    seed "$seed_text"
    run "$name" "$@"
    read_back "$name"
    if ((status != 255)); then
        fail "$name" "status $status, output \"$(cat "$work/$name.out")\""
    elif ! printf "Error '%s'\r\n" "$message" | cmp -s - "$work/$name.out"; then
        fail "$name" "printed \"$(cat "$work/$name.out")\", not Error '$message'"
    elif [[ "$(item "$name" formats)" != "CF_UNICODETEXT"* ||
        "$(item "$name" CF_UNICODETEXT)" != "$seed_text" ]]; then
        fail "$name" "the clipboard changed: $(tr '\n' ' ' <"$work/$name.clip")"
    else
        pass "$name"
    fi
}

line='Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1'
canon="$(win_path "$photos/canon.jpg")"

# --- Usage: without arguments, the usage text and status 1; the clipboard is not touched.
seed "seed ✓ usage"
run usage
read_back usage
usage_lines=(
    "This application will extract the EXIF information of a"
    "JPEG image and copy it to the system clipboard."
    ""
    "Usage: $(win_path "$shotnote") [optional parameters] file"
    ""
    "Parameters:"
    "-pre      Pre-tags"
    "          Default: empty"
    "-post     Post-tags"
    "          Default: empty"
    "-sep      Separator text"
    "          Default: |"
    "-pat      Pattern of exif data"
    "          Can be any combination of the following:"
    "          M : Camera model"
    "          I : ISO"
    "          E : Exposure time"
    "          L : Focal length"
    "          F : Focal number"
    "          Default: MIELF"
)
if ((status != 1)); then
    fail usage "status $status"
elif ! printf '%s\r\n' "${usage_lines[@]}" | cmp -s - "$work/usage.out"; then
    fail usage "printed \"$(cat "$work/usage.out")\""
elif [[ "$(item usage CF_UNICODETEXT)" != "seed ✓ usage" ]]; then
    fail usage "the clipboard changed: $(tr '\n' ' ' <"$work/usage.clip")"
else
    pass usage
fi

# --- The line on the clipboard, with any letters in the path and in the framing texts.
expect_line default-line "$line" "$canon"
# PNG and XMP sidecars: the library reads them through zlib and expat.
expect_line png-photo "$line" "$(win_path "$photos/canon.png")"
expect_line xmp-sidecar "$line" "$(win_path "$photos/canon.xmp")"

accented="$work/Jośé日本"
mkdir -p "$accented"
cp "$photos/canon.jpg" "$accented/ph€to.jpg"
expect_line non-ascii-path "$line" "$(win_path "$accented/ph€to.jpg")"

# Five folders of 60 CJK letters: over 900 bytes of UTF-8 and 300 UTF-16 characters, beyond
# MAX_PATH (260).
folder="$(printf '写真%.0s' {1..30})"
deep="$work/$folder/$folder/$folder/$folder/$folder"
mkdir -p "$deep"
cp "$photos/canon.jpg" "$deep/ph€to.jpg"
expect_line path-beyond-255-bytes "Canon EOS 40D" -pat M "$(win_path "$deep/ph€to.jpg")"

expect_line non-ascii-framing "© ISO 100 → 1/160 s → F7.1 ✓" \
    -pre "© " -post " ✓" -sep "→" -pat IEF "$canon"

# 204 letters before the 51 of the line: 255 characters, all of them on the clipboard.
expect_line line-of-255-characters "$(printf 'x%.0s' {1..204})$line" \
    -pre "$(printf 'x%.0s' {1..204})" "$canon"
# One byte short of a whole euro sign at the end: it is left out, not cut in two.
expect_line letter-beyond-the-limit "$(printf 'x%.0s' {1..203})$line" \
    -pre "$(printf 'x%.0s' {1..203})" -post "€" "$canon"

# --- Failures: one error line, status 255, the clipboard as it was.
missing="$(win_path "$work/missing.jpg")"
expect_failure missing-file \
    "$missing: Failed to open the data source: No such file or directory (errno = 2)" "$missing"
missing_accented="$(win_path "$accented/missing€.jpg")"
expect_failure missing-file-at-non-ascii-path \
    "$missing_accented: Failed to open the data source: No such file or directory (errno = 2)" \
    "$missing_accented"
no_exif="$(win_path "$photos/without-exif.jpg")"
expect_failure no-exif "$no_exif: No Exif data found in the file" "$no_exif"
expect_failure bad-letter "Invalin character in pattern." -pat MIx "$canon"
expect_failure missing-entry "Value not set" "$(win_path "$photos/without-iso.jpg")"
expect_failure damaged-photo "Failed to read image data" "$(win_path "$photos/cut-inside-exif.jpg")"
for movie in movie.mp4 movie.avi quicktime-endless-loop.mp4 quicktime-heap-corruption.mp4; do
    expect_failure "video-$movie" "$(win_path "$photos/$movie"): The file is a video, not a photo" \
        "$(win_path "$photos/$movie")"
done

if ((failures > 0)); then
    echo "test-windows: $failures of $checks checks failed" >&2
    exit 1
fi
echo "test-windows: all $checks checks passed"
