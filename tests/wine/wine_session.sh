# shellcheck shell=bash disable=SC2034 # its names are for the tests that source it
# The set-up that the Windows program's shell tests share, sourced by each: Wine's environment,
# the programs of the Windows build, a work folder, and the wineserver of the test's prefix,
# ended with everything it runs on every way out.
#
# From the environment (the tests' registration passes them):
#   SHOTNOTE_WINDOWS_BUILD_DIR  the folder scripts/build-windows.sh writes
#   SHOTNOTE_WINE_PREFIXES      the folder of the Wine prefixes that the test wine_prefix makes,
#                               of which ctest hands the test one (its resource wine_prefixes)
#   WINEPREFIX                  the Wine prefix of a test that ctest hands none
# Needs wine64, MinGW-w64's objdump, script(1), Xvfb and perl (scripts/install-deps.sh test).

# Wine without address randomization (see wine64_fixed_layout.sh).
wine="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wine64_fixed_layout.sh"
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

# The prefix that ctest handed the test: CTEST_RESOURCE_GROUP_0_WINE_PREFIXES reads
# "id:prefix_2,slots:1".
if [[ -n "${CTEST_RESOURCE_GROUP_0_WINE_PREFIXES:-}" ]]; then
    prefix_id="${CTEST_RESOURCE_GROUP_0_WINE_PREFIXES#id:}"
    WINEPREFIX="${SHOTNOTE_WINE_PREFIXES:?the folder of the Wine prefixes}/${prefix_id%%,*}"
fi
# No Wine debug noise, and no display: Wine's clipboard lives in its server and needs none, and
# with a display it would also take the desktop's clipboard. Wine's consoles on a terminal
# write in the locale's character set.
export WINEDEBUG=-all WINEARCH=win64 LC_ALL=C.UTF-8
# A test that only reads the files has no prefix; one that runs Wine starts its wineserver
# first (start_wine_server), which needs one.
[[ -z "${WINEPREFIX:-}" ]] || export WINEPREFIX
unset DISPLAY WAYLAND_DISPLAY

work="$(mktemp -d)"
x_server=""
wine_server_started=""
# Processes that the test started in the background, ended with it.
background=()
# A seed that does not end as asked fails the test, as it does the C++ session.
end_wine_session() {
    local status=$? pid
    if ! end_seed; then
        echo "FAIL: seed_clipboard.exe did not end as asked" >&2
        status=1
    fi
    for pid in "${background[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    if [[ -n "$wine_server_started" ]]; then
        "$wineserver" -k 2>/dev/null || true
        "$wineserver" -w 2>/dev/null || true
    fi
    [[ -z "$x_server" ]] || kill "$x_server" 2>/dev/null || true
    rm -rf "$work"
    exit "$status"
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
# lists them, on one line: the programs, the read-me for Windows, the licence and the changelog,
# the example settings and the catalogue of each language of the translations, and the EXTRA
# files.
release_files() {
    local top="$1" extra language
    shift
    {
        printf '%s\n' "$top/CHANGELOG.md" "$top/LICENSE" "$top/README.txt" "$top/shotnote.exe" \
            "$top/shotnote-notify.exe" "$top/shotnote-path.exe" "$top/examples/notify.conf"
        for language in $(grep -v '^#' "$source_dir/po/LINGUAS"); do
            printf '%s\n' "$top/examples/$language/notify.conf" \
                "$top/locale/$language/LC_MESSAGES/shotnote.mo"
        done
        for extra in "$@"; do
            printf '%s\n' "$top/$extra"
        done
    } | sort | tr '\n' ' '
}

# start_wine_server: the clipboard lives in the wineserver, which would otherwise exit between
# two programs; it is kept alive until the test ends. The server is found by WINEPREFIX.
start_wine_server() {
    [[ -n "${WINEPREFIX:-}" ]] || fail "set-up failed: the test has no Wine prefix"
    mkdir -p "$WINEPREFIX"
    # Status 2 without a word when a server of this prefix runs already.
    "$wineserver" -p || fail "set-up failed: the wineserver of $WINEPREFIX did not start" \
        "(status $?; is one left running?)"
    wine_server_started=yes
}

# start_wine_desktop: the wineserver, and Wine's desktop process, which the first seed starts.
start_wine_desktop() {
    start_wine_server
    seed "desktop ready"
}

# restart_wine_server_on_display: ends the wineserver, starts a private X server, and the
# wineserver again with Wine's desktop process on that display (its notification area needs one).
restart_wine_server_on_display() {
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    exec {x_server_output}< <(exec Xvfb -displayfd 1 -nolisten tcp -noreset 2>/dev/null)
    x_server=$!
    local display_number
    read -r -t 10 display_number <&"$x_server_output" || fail "Xvfb did not start"
    export DISPLAY=":$display_number"
    start_wine_server
}

# seed TEXT [WINEDEBUG TRACE]: puts TEXT on the clipboard through seed_clipboard.exe, which
# runs on until the next seed or the test's end, as the program that copied text does on a
# desktop: while it runs, Wine's desktop stays open, and with it the clipboard, which would
# otherwise go a second after the last program left it (tests/wine/helpers/seed_clipboard.cpp). The
# seed runs with the given WINEDEBUG and appends its standard error to TRACE (by default a file
# of the test's own), as the desktop process that the first seed starts goes on doing. A seed
# that fails ends the test as a failure of its set-up.
seed_count=0
seed_pid=""
seed_input_holder=""
seed() {
    local fifo="$work/seed$((++seed_count)).in" said="$work/seed$seed_count.out"
    local text="$1" debug="${2:-$WINEDEBUG}" trace="${3:-$work/seed$seed_count.err}"
    local tenths pid holder
    mkfifo "$fifo"
    WINEDEBUG="$debug" "$wine" "$helpers/seed_clipboard.exe" "$text" <"$fifo" >"$said" \
        2>>"$trace" &
    pid=$!
    # The one writer of the seed's standard input, a process of its own, so that no program
    # started later inherits it: the seed reads the end of its input when this one is ended.
    sleep infinity >"$fifo" 2>/dev/null &
    holder=$!
    for ((tenths = 0; tenths < 600; tenths++)); do
        [[ "$(head -n 1 "$said")" == seeded ]] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [[ "$(head -n 1 "$said")" != seeded ]]; then
        kill "$holder"
        fail "set-up failed: seed_clipboard.exe did not put \"$text\" on the clipboard:" \
            "$(cat "$trace")"
    fi
    # The earlier seed leaves only now, with the clipboard's new text in place.
    end_seed || fail "set-up failed: the earlier seed_clipboard.exe did not end as asked"
    seed_pid="$pid"
    seed_input_holder="$holder"
    read_back seed
    [[ "$(item seed formats)" == CF_UNICODETEXT* && "$(item seed CF_UNICODETEXT)" == "$text" ]] ||
        fail "set-up failed: the clipboard did not hold the seeded text \"$text\" right after" \
            "seed_clipboard.exe put it there: $(tr '\n' ' ' <"$work/seed.clip")"
}

# end_seed: ends the running seed through its standard input and waits until it has left; no
# signal to the seed, since the first one also started the desktop process, in its process
# group. False when it had not left within a minute or did not end well.
end_seed() {
    local pid="$seed_pid" tenths
    [[ -n "$pid" ]] || return 0
    seed_pid=""
    kill "$seed_input_holder"
    wait "$seed_input_holder" 2>/dev/null || true
    for ((tenths = 0; tenths < 600; tenths++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && return 1
    wait "$pid"
}

# read_back NAME: what the clipboard holds, as read_clipboard.exe reports it, in $work/NAME.clip.
read_back() {
    timeout 60 "$wine" "$helpers/read_clipboard.exe" </dev/null >"$work/$1.clip"
}

# item NAME KEY: one line of the report of read_back, without its key.
item() {
    sed -n "s/^$2: //p" "$work/$1.clip"
}

# make_photos: the test photos in $work/photos, make_photos's set "tests", written through Exiv2.
make_photos() {
    photos="$work/photos"
    mkdir -p "$photos"
    "${SHOTNOTE_MAKE_PHOTOS:?the program make_photos}" tests "$photos"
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
    seed "desktop ready" "$balloon_trace" "$tray"
}

# notify_run NAME PROGRAM ARGUMENTS...: runs the notifying PROGRAM with the clipboard seeded;
# sets `status`, and `run_ms`, the time the run took in ms; its output is in $work/NAME.out, and
# what was traced meanwhile in $work/NAME.tray, with what the trace writes escaped (\XXXX, \\,
# \") unescaped, in UTF-8; a line end stays \n. The clipboard is read back into
# $work/NAME.clip.
notify_run() {
    local name="$1" program="$2" start started
    shift 2
    seed "seed ✓ $name"
    start=$(stat -c %s "$tray")
    status=0
    started=$(date +%s%N)
    WINEDEBUG="$balloon_trace" timeout 60 "$wine" "$program" "$@" </dev/null \
        >"$work/$name.out" 2>>"$tray" || status=$?
    run_ms=$((($(date +%s%N) - started) / 1000000))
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
