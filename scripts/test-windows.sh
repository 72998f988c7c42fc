#!/usr/bin/env bash
# Tests the Windows program under Wine: build-windows/shotnote.exe end to end, the release zip
# unpacked into a clean folder, and the clipboard layer on its own (tests/windows). Run
# scripts/build-windows.sh first; scripts/test.sh does.
#
# The clipboard is seeded and read back by programs of tests/windows, each in a process of its
# own; the photos are written through Exiv2 by a Linux program of the tests
# (tests/support/make_test_photos.cpp). Needs wine64, MinGW-w64 and script(1)
# (bash scripts/install-deps.sh test).
set -euo pipefail
cd "$(dirname "$0")/.."

build="$PWD/build-windows"
helpers="$build/tests"
shotnote="$build/shotnote.exe"
notify="$build/shotnote-notify.exe"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
objdump=x86_64-w64-mingw32-objdump
for tool in x86_64-w64-mingw32-g++-posix "$objdump" "$wine" "$wineserver" script Xvfb perl; do
    if ! command -v "$tool" >/dev/null; then
        echo "test-windows: $tool is missing (bash scripts/install-deps.sh test)" >&2
        exit 1
    fi
done
zips=("$build"/shotnote-*-win64.zip)
if [[ ! -f "$shotnote" || ! -f "$notify" || ! -f "${zips[0]}" ]]; then
    echo "test-windows: build-windows/shotnote.exe, shotnote-notify.exe or the zip is missing" \
        "(bash scripts/build-windows.sh)" >&2
    exit 1
fi
zip="${zips[0]}"
setup="${zip%.zip}-setup.exe"
if [[ ! -f "$setup" ]]; then
    echo "test-windows: the installer $setup is missing (bash scripts/build-windows.sh)" >&2
    exit 1
fi
version="${zip##*/shotnote-}"
version="${version%-win64.zip}"

cmake -S tests/windows -B "$helpers" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$helpers" -j2 >/dev/null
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
# Wine's relay trace, when asked for, lists only the calls of the clipboard's sequence.
"$wine" reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ /f /d \
    'user32.OpenClipboard;user32.EmptyClipboard;user32.SetClipboardData;user32.CloseClipboard;kernel32.GlobalAlloc;kernel32.GlobalLock;kernel32.GlobalUnlock;kernel32.GlobalFree' \
    </dev/null >/dev/null 2>&1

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

# --- The order of the clipboard calls, from Wine's relay trace of the program's own thread:
# CF_TEXT first, in its block of 257 bytes, then the Unicode text in a block of its own.
WINEDEBUG=+relay timeout 60 "$wine" "$shotnote" "$canon" </dev/null >/dev/null 2>"$work/relay.txt"
calls="$(awk '
    /:Call (user32|KERNEL32)\.[A-Za-z]+\(/ {
        thread = substr($0, 1, index($0, ":") - 1)
        if (!owner && $0 ~ /OpenClipboard/) owner = thread
        if (thread != owner) next
        call = $0
        sub(/^[^:]*:Call (user32|KERNEL32)\./, "", call)
        sub(/\).*$/, ")", call)
        # Handles differ from run to run; flags, sizes and formats do not.
        if (call ~ /^(GlobalLock|GlobalUnlock|GlobalFree)\(/) sub(/\(.*\)/, "", call)
        if (call ~ /^SetClipboardData\(/) sub(/,.*\)/, ")", call)
        printf "%s ", call
    }' "$work/relay.txt")"
# The line's 51 characters and the terminating zero in UTF-16: 104 (0x68) bytes.
expected_calls="OpenClipboard(00000000) EmptyClipboard() GlobalAlloc(00002002,00000101) GlobalLock "
expected_calls+="GlobalUnlock SetClipboardData(00000001) GlobalAlloc(00002002,00000068) GlobalLock "
expected_calls+="GlobalUnlock SetClipboardData(0000000d) CloseClipboard() "
if [[ "$calls" == "$expected_calls" ]]; then
    pass clipboard-call-order
else
    fail clipboard-call-order "traced \"$calls\""
fi

# --- In a console that serves the program alone, as one started from Explorer does: Wine's
# console on a pseudo-terminal (script) wide enough not to wrap. The error line shows its path
# readably, and the window waits for a key before it closes; a run that succeeds does not wait.
# console_start NAME ARGUMENT: starts the run in the background; keys go to fd $keys.
console_start() {
    local fifo="$work/$1.keys"
    mkfifo "$fifo"
    WINE="$wine" SHOTNOTE="$shotnote" ARGUMENT="$2" timeout 60 script -qec \
        'stty cols 1000; exec "$WINE" "$SHOTNOTE" "$ARGUMENT"' /dev/null \
        <"$fifo" >"$work/$1.console" 2>&1 &
    console=$!
    exec {keys}>"$fifo"
}
# console_text NAME: what the terminal shows, without its control sequences and line ends.
console_text() {
    sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$work/$1.console" | tr -d '\r\n'
}
# waits up to $2 seconds for the console run to end; true when it has.
console_ends_within() {
    local tenths
    for ((tenths = 0; tenths < $1 * 10; tenths++)); do
        kill -0 "$console" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# console_status: the status of the console run that has ended.
console_status() {
    status=0
    wait "$console" || status=$?
}

prompt="Press any key to close this window."
console_start console-failure "$missing_accented"
expected_text="Error '$missing_accented: Failed to open the data source: No such file or directory (errno = 2)'$prompt"
for ((tenths = 0; tenths < 300; tenths++)); do
    [[ "$(console_text console-failure)" == *"$prompt"* ]] && break
    sleep 0.1
done
if console_ends_within 2; then
    console_status
    fail console-failure "ended with status $status without waiting for a key, showing" \
        "\"$(console_text console-failure)\""
else
    printf ' ' >&"$keys"
    if ! console_ends_within 10; then
        fail console-failure "still waiting after a key"
    else
        console_status
        if ((status != 255)); then
            fail console-failure "status $status"
        elif [[ "$(console_text console-failure)" != "$expected_text" ]]; then
            fail console-failure "showed \"$(console_text console-failure)\""
        else
            pass console-failure
        fi
    fi
fi
exec {keys}>&-
kill "$console" 2>/dev/null || true

# No key is pressed: the run must end by itself.
console_start console-success "$canon"
if ! console_ends_within 30; then
    fail console-success "still running"
else
    console_status
    if ((status != 0)); then
        fail console-success "status $status"
    elif [[ -n "$(console_text console-success)" ]]; then
        fail console-success "showed \"$(console_text console-success)\""
    else
        pass console-success
    fi
fi
exec {keys}>&-
kill "$console" 2>/dev/null || true

# --- Executables that need nothing but the system's DLLs.
# expect_system_dlls_only NAME PROGRAM
expect_system_dlls_only() {
    local imports foreign="" dll
    imports="$("$objdump" -p "$2" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '\n' ' ')"
    for dll in $imports; do
        case "${dll,,}" in
        kernel32.dll | user32.dll | advapi32.dll | shell32.dll | psapi.dll | ws2_32.dll) ;;
        msvcrt.dll | ucrtbase.dll | api-ms-win-*.dll) ;;
        *) foreign+=" $dll" ;;
        esac
    done
    if [[ -z "$imports" || -n "$foreign" ]]; then
        fail "$1" "imports $imports"
    else
        pass "$1"
    fi
}
expect_system_dlls_only system-dlls-only "$shotnote"
expect_system_dlls_only notify-system-dlls-only "$notify"

# --- Address space layout randomization, with the 64-bit address space (high entropy), and
# data execution prevention, as the PE header declares them; relocation needs the program's base
# relocations, which a linker may otherwise leave out.
header="$("$objdump" -p "$shotnote")"
characteristics="$(awk '/^DllCharacteristics/ { on = 1; next } on && /^[[:space:]]/ { print $1; next }
    { on = 0 }' <<<"$header" | tr '\n' ' ')"
relocations="$(awk '/Base Relocation Directory/ { print $4 }' <<<"$header")"
missing_flags=""
for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
    [[ " $characteristics" == *" $flag "* ]] || missing_flags+=" $flag"
done
if [[ -n "$missing_flags" ]]; then
    fail aslr-and-dep "DllCharacteristics lacks$missing_flags (has $characteristics)"
elif [[ -z "$relocations" || "$relocations" =~ ^0+$ ]]; then
    fail aslr-and-dep "no base relocations"
else
    pass aslr-and-dep
fi

# --- The release zip, unpacked into a clean folder: the program runs from there.
unpacked="$work/unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
contents="$(cd "$unpacked" && find . -type f | sort | tr '\n' ' ')"
top="./shotnote-$version-win64"
if [[ "$contents" != "$top/CHANGELOG.md $top/LICENSE $top/README.md $top/shotnote-notify.exe $top/shotnote-path.exe $top/shotnote.exe " ]]; then
    fail zip-contents "holds $contents"
elif ! grep -q "GNU GENERAL PUBLIC LICENSE" "$unpacked/$top/LICENSE"; then
    fail zip-contents "LICENSE is not the GPL text"
elif ! cmp -s CHANGELOG.md "$unpacked/$top/CHANGELOG.md"; then
    fail zip-contents "CHANGELOG.md is not the project's changelog"
else
    pass zip-contents
fi
released="$unpacked/$top/shotnote.exe"
timeout 60 "$wine" "$helpers/version_info.exe" "$(win_path "$released")" </dev/null \
    >"$work/version.txt" 2>&1 || true
expected_version="ProductName: shotnote
FileDescription: Copies the shooting data of a photo to the clipboard
ProductVersion: $version
FileVersion: $version"
if [[ "$(cat "$work/version.txt")" == "$expected_version" ]]; then
    pass zip-version-resource
else
    fail zip-version-resource "reads \"$(cat "$work/version.txt")\""
fi
shotnote="$released"
expect_line zip-program-runs "$line" "$canon"

# --- The clipboard layer alone: publishText with clipboard_win.cpp, without Exiv2.
# layer_check NAME TEXT EXPECTED: publishes TEXT, then reads the clipboard in another process.
layer_check() {
    local name="$1" text="$2" expected="$3"
    if ! timeout 60 "$wine" "$helpers/publish_text.exe" "$text" </dev/null >"$work/$name.out" 2>&1; then
        fail "$name" "publish_text: $(cat "$work/$name.out")"
        return
    fi
    read_back "$name"
    if [[ "$(item "$name" formats)" != "CF_TEXT CF_UNICODETEXT"* ||
        "$(item "$name" "CF_TEXT block")" != "257 bytes" ||
        "$(item "$name" CF_TEXT)" != "$expected" ||
        "$(item "$name" CF_UNICODETEXT)" != "$expected" ]]; then
        fail "$name" "expected \"$expected\" in a block of 257 bytes, read $(tr '\n' ' ' <"$work/$name.clip")"
    else
        pass "$name"
    fi
}
layer_check layer-default-line "$line" "$line"
# Longer than a text field holds: the first 255 characters arrive, ended by the zero byte.
layer_check layer-longest-line "$(printf 'a%.0s' {1..300})" "$(printf 'a%.0s' {1..255})"
# After the text above: the clipboard is emptied and holds an empty text.
layer_check layer-empty-line '' ''

# --- shotnote-notify.exe, the windowless program of Explorer's verb: a Windows-subsystem
# program, so that no console window ever opens.
if [[ "$("$objdump" -p "$notify" | sed -n 's/^Subsystem[[:space:]]*//p')" == *"(Windows GUI)" ]]
then
    pass notify-windows-subsystem
else
    fail notify-windows-subsystem "$("$objdump" -p "$notify" | grep '^Subsystem')"
fi

# Its notification goes to the notification area of Wine's desktop process (explorer), which
# needs a display: Wine starts again, on a private X server, and the desktop process that the
# first run starts inherits a trace of Wine's notification area (systray) and of the balloon it
# shows (comctl32's tooltips), appended to $tray by every process. The programs' clipboard then
# also serves the private X server's clipboard, which nobody else uses.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
exec {x_server_output}< <(exec Xvfb -displayfd 1 -nolisten tcp 2>/dev/null)
x_server=$!
trap '"$wineserver" -k 2>/dev/null || true; "$wineserver" -w 2>/dev/null || true; kill "$x_server" 2>/dev/null; rm -rf "$work"' EXIT
read -r -t 10 display_number <&"$x_server_output"
export DISPLAY=":$display_number"
"$wineserver" -p
tray="$work/tray.trace"
: >"$tray"
# The first program started is the one that starts the desktop process.
WINEDEBUG=-all,+systray,+tooltips timeout 60 "$wine" "$helpers/seed_clipboard.exe" "" \
    </dev/null >/dev/null 2>>"$tray"

# notify_run NAME ARGUMENTS...: runs shotnote-notify.exe with the clipboard seeded; sets
# `status`; its output is in $work/NAME.out, and what was traced meanwhile in $work/NAME.tray,
# with what the trace writes escaped (\XXXX, \\, \") unescaped, in UTF-8; a line end stays \n.
notify_run() {
    local name="$1" start
    shift
    seed "seed ✓ $name"
    start=$(stat -c %s "$tray")
    status=0
    WINEDEBUG=-all,+systray,+tooltips timeout 60 "$wine" "$notify" "$@" </dev/null \
        >"$work/$name.out" 2>>"$tray" || status=$?
    tail -c +$((start + 1)) "$tray" |
        perl -CIO -pe 's/\\([0-9a-f]{4})|\\\\|\\"/defined $1 ? chr(hex $1) : substr($&, 1)/ge' \
            >"$work/$name.tray"
    read_back "$name"
}

# expect_balloon NAME TITLE ICON TEXT: the balloon that Wine showed had TITLE, the standard ICON
# (1 information, 3 error) and TEXT (a line end written \n), and the program's icon was taken out of the notification
# area again before it ended.
expect_balloon() {
    local name="$1" title="$2" icon="$3" text="$4"
    if ! grep -qF "title = L\"$title\", icon = 000000000000000$icon" "$work/$name.tray"; then
        fail "$name" "no balloon titled \"$title\" with icon $icon; traced: $(grep -a SetTitle "$work/$name.tray")"
    elif ! grep -qF "add text L\"$text\"" "$work/$name.tray"; then
        fail "$name" "no balloon saying \"$text\"; traced: $(grep -a 'add text' "$work/$name.tray")"
    elif ! grep -q "Shell_NotifyIconW dwMessage = 2," "$work/$name.tray"; then
        fail "$name" "the icon was not taken out of the notification area (NIM_DELETE)"
    else
        pass "$name"
    fi
}

# The line, from a folder with blanks and CJK letters, with options as a verb may carry them,
# and the first of two photos.
spaced="$work/写真 フォト"
mkdir -p "$spaced"
cp "$photos/canon.jpg" "$spaced/ph€to 1.jpg"
notify_run notify-copies -pat LF -sep / "$(win_path "$spaced/ph€to 1.jpg")" "$canon"
if ((status != 0)) || [[ -s "$work/notify-copies.out" ]]; then
    fail notify-copies "status $status, output \"$(cat "$work/notify-copies.out")\""
elif [[ "$(item notify-copies CF_TEXT)" != "135.0 mm / F7.1" ||
    "$(item notify-copies CF_UNICODETEXT)" != "135.0 mm / F7.1" ]]; then
    fail notify-copies "the clipboard holds $(tr '\n' ' ' <"$work/notify-copies.clip")"
else
    expect_balloon notify-copies "Shooting data copied (first of 2 photos)" 1 \
        '135.0 mm / F7.1\nph€to 1.jpg'
fi

# A photo without Exif: the error in the balloon, the seeded clipboard as it was.
cp "$photos/without-exif.jpg" "$spaced/no exif.jpg"
no_exif_spaced="$(win_path "$spaced/no exif.jpg")"
notify_run notify-failure "$no_exif_spaced"
if ((status != 255)); then
    fail notify-failure "status $status"
elif ! printf "Error '%s'\r\n" "$no_exif_spaced: No Exif data found in the file" |
    cmp -s - "$work/notify-failure.out"; then
    fail notify-failure "printed \"$(cat "$work/notify-failure.out")\""
elif [[ "$(item notify-failure formats)" != "CF_UNICODETEXT"* ||
    "$(item notify-failure CF_UNICODETEXT)" != "seed ✓ notify-failure" ]]; then
    fail notify-failure "the clipboard changed: $(tr '\n' ' ' <"$work/notify-failure.clip")"
else
    expect_balloon notify-failure "Nothing copied" 3 \
        "$no_exif_spaced: No Exif data found in the file"
fi

# A usage error: status 1, no balloon, the clipboard as it was.
notify_run notify-usage -pat
if ((status != 1)) || ! grep -q "the option -pat needs a value" "$work/notify-usage.out"; then
    fail notify-usage "status $status, printed \"$(cat "$work/notify-usage.out")\""
elif grep -q "Shell_NotifyIconW" "$work/notify-usage.tray"; then
    fail notify-usage "a notification was shown"
elif [[ "$(item notify-usage CF_UNICODETEXT)" != "seed ✓ notify-usage" ]]; then
    fail notify-usage "the clipboard changed: $(tr '\n' ' ' <"$work/notify-usage.clip")"
else
    pass notify-usage
fi

# --- The installer, in a clean prefix of its own, on the same private X server.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
export WINEPREFIX="$work/installer-prefix"
mkdir -p "$WINEPREFIX"
"$wineserver" -p
: >"$tray"
# Either program may start the desktop process; both pass it the trace. No Mono and no Gecko:
# their installers would otherwise be offered, on the display, while the prefix is made.
WINEDEBUG=-all,+systray,+tooltips WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot --init \
    </dev/null >/dev/null 2>>"$tray"
WINEDEBUG=-all,+systray,+tooltips timeout 60 "$wine" "$helpers/seed_clipboard.exe" "" \
    </dev/null >/dev/null 2>>"$tray"

wine_user="$(id -un)"
user_folder="$WINEPREFIX/drive_c/users/$wine_user"
installed="$user_folder/AppData/Local/Programs/shotnote"
installed_windows='C:\users\'"$wine_user"'\AppData\Local\Programs\shotnote'
send_to="$user_folder/AppData/Roaming/Microsoft/Windows/SendTo/Copy shooting data.lnk"
verb_key='HKCU\Software\Classes\SystemFileAssociations\.jpg\shell\shotnote.copy'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\shotnote'

# reg_value KEY NAME: the data of one registry value as reg.exe lists it ("" for the default).
reg_value() {
    local name=(/v "$2")
    [[ -z "$2" ]] && name=(/ve)
    # A value that is not there reads as empty; reg.exe's failure then is no failure of the script.
    { timeout 60 "$wine" reg query "$1" "${name[@]}" </dev/null 2>/dev/null || true; } |
        tr -d '\r' | sed -n 's/^    [^ ]*\( [^ ]*\)*    REG_[A-Z_]*    //p' | head -n 1
}
key_exists() {
    timeout 60 "$wine" reg query "$1" </dev/null >/dev/null 2>&1
}
user_path() {
    timeout 60 "$wine" "$helpers/read_user_path.exe" </dev/null >"$work/$1.path"
}

# A user PATH of over 2,000 characters with folders of accented and CJK letters, and a variable
# that must stay unexpanded.
long_path='%USERPROFILE%\bin'
for n in $(seq 1 60); do
    long_path+=";C:\\Programme\\Jośé Ñandú $n\\写真フォト\\ツール"
done
"$wine" reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /f /d "$long_path" </dev/null \
    >/dev/null 2>&1
user_path path-before
# The stored value ends in its terminating zero, which read_user_path shows as \0.
if [[ "$(sed -n 's/^text: //p' "$work/path-before.path")" != "$long_path\0" || ${#long_path} -le 2000 ]]
then
    fail installer-path-prepared "the PATH set is not the one read back: $(cat "$work/path-before.path")"
fi

# Silent install, then the registry read back.
status=0
timeout 120 "$wine" "$(win_path "$setup")" /S </dev/null >/dev/null 2>&1 || status=$?
files="$(cd "$installed" 2>/dev/null && find . -type f | sort | tr '\n' ' ')"
expected_files="./CHANGELOG.md ./LICENSE ./README.md ./shotnote-notify.exe ./shotnote-path.exe ./shotnote.exe ./uninstall.exe "
if ((status != 0)); then
    fail installer-silent-install "status $status"
elif [[ "$files" != "$expected_files" ]]; then
    fail installer-silent-install "installed $files"
else
    pass installer-silent-install
fi

verb_command="\"$installed_windows\\shotnote-notify.exe\" \"%1\""
bad_types=""
for type in jpg jpeg tif tiff png webp jp2 heif heic avif psd cr2 cr3 dng nef arw orf rw2 raf; do
    key="HKCU\\Software\\Classes\\SystemFileAssociations\\.$type\\shell\\shotnote.copy"
    if [[ "$(reg_value "$key" "")" != "Copy shooting data" ||
        "$(reg_value "$key" MultiSelectModel)" != Single ||
        "$(reg_value "$key\\command" "")" != "$verb_command" ]]; then
        bad_types+=" $type"
    fi
done
if [[ -n "$bad_types" ]]; then
    fail installer-verb "not registered as expected for:$bad_types; .jpg command: $(reg_value "$verb_key\\command" "")"
else
    pass installer-verb
fi

uninstall_values=""
for name in DisplayName DisplayVersion Publisher DisplayIcon InstallLocation UninstallString \
    QuietUninstallString; do
    uninstall_values+="$name=$(reg_value "$uninstall_key" "$name")"$'\n'
done
uninstall_values="${uninstall_values%$'\n'}"
expected_uninstall_values="DisplayName=shotnote
DisplayVersion=$version
Publisher=shotnote maintainers
DisplayIcon=$installed_windows\\shotnote.exe
InstallLocation=$installed_windows
UninstallString=\"$installed_windows\\uninstall.exe\"
QuietUninstallString=\"$installed_windows\\uninstall.exe\" /S"
size="$(reg_value "$uninstall_key" EstimatedSize)"
if [[ "$uninstall_values" != "$expected_uninstall_values" ]]; then
    fail installer-apps-entry "reads $uninstall_values"
elif ! ((size > 0)); then
    fail installer-apps-entry "EstimatedSize $size"
else
    pass installer-apps-entry
fi

if [[ -f "$send_to" ]]; then
    pass installer-send-to
else
    fail installer-send-to "no $send_to"
fi

user_path path-installed
if [[ "$(sed -n 's/^text: //p' "$work/path-installed.path")" != "$long_path;$installed_windows\0" ||
    "$(sed -n 's/^type: //p' "$work/path-installed.path")" != REG_EXPAND_SZ ]]; then
    fail installer-path-entry "PATH is now $(cat "$work/path-installed.path")"
else
    pass installer-path-entry
fi

# The verb as Explorer runs it: its registered command line, with the photo's path, in a folder
# with blanks and CJK letters, in place of %1.
command_line="$(reg_value "$verb_key\\command" "")"
registered_program="${command_line#\"}"
registered_program="${registered_program%%\"*}"
photo_argument="$(win_path "$spaced/ph€to 1.jpg")"
if [[ "${command_line#\""$registered_program"\" }" != '"%1"' ]]; then
    fail installer-verb-runs "unexpected command line $command_line"
else
    notify="$registered_program"
    notify_run installer-verb-runs "$photo_argument"
    if ((status != 0)); then
        fail installer-verb-runs "status $status"
    elif [[ "$(item installer-verb-runs CF_UNICODETEXT)" != "$line" ]]; then
        fail installer-verb-runs "the clipboard holds $(tr '\n' ' ' <"$work/installer-verb-runs.clip")"
    else
        expect_balloon installer-verb-runs "Shooting data copied" 1 "$line"
    fi
fi

# wait_for_uninstall: the uninstaller goes on in a copy of itself after the one started returns.
wait_for_uninstall() {
    local tenths
    for ((tenths = 0; tenths < 600; tenths++)); do
        [[ ! -e "$installed" ]] && ! key_exists "$uninstall_key" && return 0
        sleep 0.1
    done
    return 1
}

# Installed over itself: one copy, one entry, our folder once on the PATH.
status=0
timeout 120 "$wine" "$(win_path "$setup")" /S </dev/null >/dev/null 2>&1 || status=$?
user_path path-reinstalled
entries="$({ timeout 60 "$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' \
    </dev/null 2>/dev/null || true; } | tr -d '\r' | grep -ci 'shotnote' || true)"
if ((status != 0)); then
    fail installer-over-installed "status $status"
elif [[ "$entries" != 1 ]]; then
    fail installer-over-installed "$entries Apps & features entries"
elif ! cmp -s "$work/path-installed.path" "$work/path-reinstalled.path"; then
    fail installer-over-installed "PATH is now $(cat "$work/path-reinstalled.path")"
else
    pass installer-over-installed
fi

# The quiet uninstall command, as Apps & features runs it: nothing of ours is left, and the
# user's PATH is byte for byte what it was.
quiet="$(reg_value "$uninstall_key" QuietUninstallString)"
uninstaller="${quiet#\"}"
uninstaller="${uninstaller%%\"*}"
timeout 120 "$wine" "$uninstaller" /S </dev/null >/dev/null 2>&1 || true
left=""
wait_for_uninstall || left+=" the folder or the Apps & features entry;"
for type in jpg jpeg tif tiff png webp jp2 heif heic avif psd cr2 cr3 dng nef arw orf rw2 raf; do
    key_exists "HKCU\\Software\\Classes\\SystemFileAssociations\\.$type\\shell\\shotnote.copy" &&
        left+=" the verb for .$type;"
done
[[ -e "$send_to" ]] && left+=" the Send to entry;"
user_path path-after
if ! cmp -s "$work/path-before.path" "$work/path-after.path"; then
    left+=" a changed PATH: $(cat "$work/path-after.path");"
fi
if [[ -n "$left" ]]; then
    fail installer-uninstall "left$left"
else
    pass installer-uninstall
fi

if ((failures > 0)); then
    echo "test-windows: $failures of $checks checks failed" >&2
    exit 1
fi
echo "test-windows: all $checks checks passed"
