# shellcheck shell=bash disable=SC2034 # its names are for the tests that source it
# The set-up that the Windows program's shell tests share, sourced by each: Wine's environment,
# the programs of the Windows build, a work folder, and the wineserver of the test's prefix,
# ended with everything it runs on every way out.
#
# From the environment (the tests' registration passes them):
#   SHOTNOTE_WINDOWS_BUILD_DIR  the folder scripts/build-windows.sh writes
#   WINEPREFIX                  the Wine prefix that the test wine_prefix makes
# Needs wine64, MinGW-w64's objdump, script(1), Xvfb and perl (scripts/install-deps.sh test).

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
objdump=x86_64-w64-mingw32-objdump

build="${SHOTNOTE_WINDOWS_BUILD_DIR:?the folder of the Windows build}"
helpers="$build/tests"
# The release zip that scripts/build-windows.sh writes, the installer beside it, and their
# version, as their names give it.
zips=("$build"/shotnote-*-win64.zip)
zip="${zips[0]}"
setup="${zip%.zip}-setup.exe"
version="${zip##*/shotnote-}"
version="${version%-win64.zip}"
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
shotnote="$build/shotnote.exe"
notify="$build/shotnote-notify.exe"
line='Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1'

# No Wine debug noise, and no display: Wine's clipboard lives in its server and needs none, and
# with a display it would also take the desktop's clipboard. Wine's consoles on a terminal
# write in the locale's character set.
export WINEPREFIX="${WINEPREFIX:?the Wine prefix of the tests}" WINEDEBUG=-all WINEARCH=win64 \
    LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

work="$(mktemp -d)"
x_server=""
wine_server_started=""
# Processes that the test started in the background, ended with it.
background=()
end_wine_session() {
    local pid
    for pid in "${background[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    if [[ -n "$wine_server_started" ]]; then
        "$wineserver" -k 2>/dev/null || true
        "$wineserver" -w 2>/dev/null || true
    fi
    [[ -z "$x_server" ]] || kill "$x_server" 2>/dev/null || true
    rm -rf "$work"
}
trap end_wine_session EXIT

# fail WHAT...: the test's one failure message; ends the test.
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# require_windows_build FILE...: each file of the Windows build must be there.
require_windows_build() {
    local file
    for file in "$@"; do
        [[ -f "$file" ]] || fail "$file is missing: run scripts/build-windows.sh"
    done
}

# The path as a Windows program is given it: Wine's drive Z: is the root folder.
win_path() {
    local path="${1//\//\\}"
    printf 'Z:%s' "$path"
}

# release_files TOP EXTRA...: the files of a release folder at TOP as `find TOP -type f | sort`
# lists them, on one line: the programs, the README with its pages in doc/ (those of this source
# tree), the licence and the changelog, and the EXTRA files.
release_files() {
    local top="$1" page extra
    shift
    {
        printf '%s\n' "$top/CHANGELOG.md" "$top/LICENSE" "$top/README.md" "$top/shotnote.exe" \
            "$top/shotnote-notify.exe" "$top/shotnote-path.exe" "$top/doc/notification.png"
        for page in "$source_dir"/doc/*.md; do
            printf '%s\n' "$top/doc/${page##*/}"
        done
        for extra in "$@"; do
            printf '%s\n' "$top/$extra"
        done
    } | sort | tr '\n' ' '
}

# start_wine_server: the clipboard lives in the wineserver, which would otherwise exit between
# two programs; it is kept alive until the test ends. The server is found by WINEPREFIX.
start_wine_server() {
    mkdir -p "$WINEPREFIX"
    "$wineserver" -p
    wine_server_started=yes
}

# wait_for_wine_desktop [WINEDEBUG TRACE]: until Wine's desktop process (explorer), which the
# first programs start, has come up, a text seeded by a program that then exits may be gone for
# the next one. A seeded text that a later program still reads shows it up. The first programs
# run with the given WINEDEBUG and append their standard error to TRACE, as the desktop process
# that they start goes on doing.
wait_for_wine_desktop() {
    local debug="${1:-$WINEDEBUG}" trace="${2:-/dev/null}" tries
    for ((tries = 0; tries < 30; tries++)); do
        WINEDEBUG="$debug" timeout 60 "$wine" "$helpers/seed_clipboard.exe" "desktop ready" \
            </dev/null >/dev/null 2>>"$trace"
        read_back desktop
        [[ "$(item desktop CF_UNICODETEXT)" == "desktop ready" ]] && return 0
    done
    fail "Wine's desktop process never kept the clipboard: $(cat "$work/desktop.clip")"
}

# start_wine_desktop: the wineserver, and Wine's desktop process.
start_wine_desktop() {
    start_wine_server
    wait_for_wine_desktop
}

# restart_wine_server_on_display: ends the wineserver, starts a private X server, and the
# wineserver again with Wine's desktop process on that display (its notification area needs one).
restart_wine_server_on_display() {
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    exec {x_server_output}< <(exec Xvfb -displayfd 1 -nolisten tcp 2>/dev/null)
    x_server=$!
    local display_number
    read -r -t 10 display_number <&"$x_server_output" || fail "Xvfb did not start"
    export DISPLAY=":$display_number"
    start_wine_server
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

# make_photos: the test photos, written through Exiv2 by make_test_photos, in $work/photos.
make_photos() {
    photos="$work/photos"
    mkdir -p "$photos"
    "${SHOTNOTE_MAKE_TEST_PHOTOS:?the program make_test_photos}" "$photos"
    canon="$(win_path "$photos/canon.jpg")"
}

# expect_published NAME TEXT: the clipboard, read back into $work/NAME.clip, holds TEXT as a
# publisher of ours leaves it: CF_TEXT first, in a block of 257 bytes (a text field and its zero
# byte), and CF_UNICODETEXT beside it, both the same text.
expect_published() {
    local name="$1" text="$2"
    read_back "$name"
    if [[ "$(item "$name" formats)" != "CF_TEXT CF_UNICODETEXT"* ||
        "$(item "$name" "CF_TEXT block")" != "257 bytes" ||
        "$(item "$name" CF_TEXT)" != "$text" ||
        "$(item "$name" CF_UNICODETEXT)" != "$text" ]]; then
        fail "expected \"$text\" as CF_TEXT in a block of 257 bytes and as CF_UNICODETEXT," \
            "read: $(tr '\n' ' ' <"$work/$name.clip")"
    fi
}

# The notification balloons of shotnote-notify.exe go to the notification area of Wine's
# desktop process (explorer), on the private X server of restart_wine_server_on_display. The
# desktop process, started by the first program, inherits a trace of Wine's notification area
# (systray) and of the balloon it shows (comctl32's tooltips), appended to $tray by every
# process.
tray="$work/tray.trace"
balloon_trace=-all,+systray,+tooltips

# start_traced_desktop: the desktop process, started with the trace.
start_traced_desktop() {
    : >"$tray"
    wait_for_wine_desktop "$balloon_trace" "$tray"
}

# notify_run NAME PROGRAM ARGUMENTS...: runs the notifying PROGRAM with the clipboard seeded;
# sets `status`; its output is in $work/NAME.out, and what was traced meanwhile in
# $work/NAME.tray, with what the trace writes escaped (\XXXX, \\, \") unescaped, in UTF-8; a
# line end stays \n. The clipboard is read back into $work/NAME.clip.
notify_run() {
    local name="$1" program="$2" start
    shift 2
    seed "seed ✓ $name"
    start=$(stat -c %s "$tray")
    status=0
    WINEDEBUG="$balloon_trace" timeout 60 "$wine" "$program" "$@" </dev/null \
        >"$work/$name.out" 2>>"$tray" || status=$?
    tail -c +$((start + 1)) "$tray" |
        perl -CIO -pe 's/\\([0-9a-f]{4})|\\\\|\\"/defined $1 ? chr(hex $1) : substr($&, 1)/ge' \
            >"$work/$name.tray"
    read_back "$name"
}

# expect_balloon NAME TITLE ICON TEXT: the balloon that Wine showed had TITLE, the standard
# ICON (1 information, 3 error) and TEXT (a line end written \n), and the program's icon was
# taken out of the notification area again before it ended.
expect_balloon() {
    local name="$1" title="$2" icon="$3" text="$4"
    if ! grep -qF "title = L\"$title\", icon = 000000000000000$icon" "$work/$name.tray"; then
        fail "no balloon titled \"$title\" with icon $icon; traced: $(grep -a SetTitle "$work/$name.tray")"
    elif ! grep -qF "add text L\"$text\"" "$work/$name.tray"; then
        fail "no balloon saying \"$text\"; traced: $(grep -a 'add text' "$work/$name.tray")"
    elif ! grep -q "Shell_NotifyIconW dwMessage = 2," "$work/$name.tray"; then
        fail "the icon was not taken out of the notification area (NIM_DELETE)"
    fi
}
