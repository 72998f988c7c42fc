#!/usr/bin/env bash
# The benchmark of shotnote: installs what is missing, builds shotnote in Release with the
# floor program and the photo maker in build-bench, makes the photos, starts a private X server
# and prints one table of wall time, instructions and peak memory, then the cost of publishing
# on X11 and on Wayland (a private headless sway), with the targets under them; writes the
# summary table of doc/benchmark.md anew.
# Usage: bash bench/run.sh   (exit status 1 when a target is missed)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh bench
cmake -S bench -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j2 >/dev/null
build=$PWD/build-bench

# The measurements stay in build-bench/measurements, from which bench/report.py can print the
# tables and write the page's summary table again.
work=$build/measurements
rm -rf "$work"
mkdir -p "$work/photos"
"$build/make_photos" bench "$work/photos" >"$work/photo-sizes"

# A private X server without a clipboard manager, so that every shotnote run leaves a holder
# behind, as on a bare X session; each run's holder replaces the previous one.
exec 3< <(exec Xvfb -displayfd 1 -nolisten tcp -noreset 2>/dev/null)
xvfb_pid=$!
read -r display_number <&3
export DISPLAY=":$display_number"

# Two more private X servers, each with a clipboard manager of the Xfce desktop on a private
# session bus and under a private home: the settings daemon, which saves the line and confirms,
# and the panel's clipman, which owns CLIPBOARD_MANAGER but never answers.
displays=("$DISPLAY")
server_pids=("$xvfb_pid")
start_manager_display() { # start_manager_display <variable for the display> <command...>
    local variable=$1 number home
    shift
    exec 4< <(exec Xvfb -displayfd 1 -nolisten tcp -noreset 2>/dev/null)
    server_pids+=($!)
    read -r number <&4
    displays+=(":$number")
    home=$(mktemp -d "$work/home-XXXXXX")
    mkdir -m 700 "$home/run"
    env -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u SESSION_MANAGER DISPLAY=":$number" \
        GDK_BACKEND=x11 HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
        XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run" NO_AT_BRIDGE=1 \
        dbus-run-session -- "$@" >/dev/null 2>&1 &
    printf -v "$variable" '%s' ":$number"
}

# Ends whatever of these displays is left (shotnote's holder, xclip's background copy, the
# clipboard managers and what their buses started; they would also leave with the X session),
# then the X servers. Only processes started with one of these private displays are touched.
clean_up() {
    local display environ pid
    unset DISPLAY
    for display in "${displays[@]}"; do
        for environ in /proc/[0-9]*/environ; do
            pid=${environ#/proc/}
            pid=${pid%/environ}
            if [[ $pid != "$$" ]] && tr '\0' '\n' 2>/dev/null <"$environ" | grep -qx "DISPLAY=$display"; then
                kill "$pid" 2>/dev/null || true
            fi
        done
    done
    kill "${server_pids[@]}" 2>/dev/null || true
    [[ -n ${sway_pid:-} ]] && kill "$sway_pid" 2>/dev/null
    rm -rf "$work"/home-* "${runtime:-}"
}
trap clean_up EXIT

five_keys=(-K Exif.Image.Model -K Exif.Photo.ISOSpeedRatings -K Exif.Photo.ExposureTime
    -K Exif.Photo.FocalLength -K Exif.Photo.FNumber)

# Prints the command line of one program on one photo, one word per line.
command_for() {
    local program=$1 photo=$2
    case $program in
    shotnote) printf '%s\n' "$build/shotnote" "$photo" ;;
    exiv2) printf '%s\n' exiv2 -Pt "${five_keys[@]}" "$photo" ;;
    exiftool) printf '%s\n' sh -c "exiftool -s3 -Model -ISO -ExposureTime -FocalLength -FNumber \
'$photo' | xclip -selection clipboard" ;;
    floor) printf '%s\n' "$build/bench_floor" ;;
    esac
}

# Measures one program on one photo into $work/results/<photo>/<program>/.
measure() {
    local program=$1 photo=$2 out=$work/results/${2##*/}/$1 command run
    mapfile -t command < <(command_for "$program" "$photo")
    mkdir -p "$out/callgrind"

    # Wall time of the whole process, in a shell-free run (the exiftool pipeline starts its
    # own sh, as a user's would).
    local quoted
    quoted=$(printf '%q ' "${command[@]}")
    # Its warnings about outliers on a busy machine are kept out of the table's way.
    if ! hyperfine --style none -N --warmup 3 --runs 20 --export-json "$out/hyperfine.json" \
        "$quoted" >/dev/null 2>"$out/hyperfine.err"; then
        cat "$out/hyperfine.err" >&2
        exit 1
    fi

    # Instructions: every program the command executes, each from its first instruction (the
    # dynamic loader's) to its exit; see bench/report.py for what is left out.
    valgrind --tool=callgrind --trace-children=yes --callgrind-out-file="$out/callgrind/out.%p" \
        --log-file="$out/callgrind/log.%p" "${command[@]}" >/dev/null

    # Peak memory: maximum resident set size of the process and the children it waited for,
    # in KiB, over nine runs.
    for run in 1 2 3 4 5 6 7 8 9; do
        /usr/bin/time -f %M -a -o "$out/max-rss" "${command[@]}" >/dev/null
    done
}

echo "Measuring on $DISPLAY (this takes a few minutes)..."
for photo in small.jpg large.jpg small.tif large.tif; do
    for program in shotnote exiv2 exiftool; do
        measure "$program" "$work/photos/$photo"
    done
done
measure floor none

# What publishing costs: whole runs against runs that stop before publishing (a pattern letter
# that fails, -pat X), and against what a user would script instead, in alternating rounds so
# that the machine's other work weighs on each alike.
photo=$work/photos/small.jpg
start_manager_display confirming_display xfsettingsd --disable-wm-check --sm-client-disable
start_manager_display silent_display xfce4-clipman
# Each manager is ready once it owns CLIPBOARD_MANAGER (asked through Xlib, which xclip brings).
manager_owned='import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
display = x.XOpenDisplay(sys.argv[1].encode())
if not display:
    sys.exit(1)
atom = x.XInternAtom(ctypes.c_void_p(display), b"CLIPBOARD_MANAGER", 0)
sys.exit(0 if x.XGetSelectionOwner(ctypes.c_void_p(display), ctypes.c_ulong(atom)) else 1)'
for display in "$confirming_display" "$silent_display"; do
    for _ in $(seq 300); do
        python3 -c "$manager_owned" "$display" && break
        sleep 0.1
    done
    python3 -c "$manager_owned" "$display" || { echo "no clipboard manager on $display" >&2; exit 1; }
done
pipeline="exiv2 -Pt ${five_keys[*]} \"\$0\" | tr '\\n' ' ' | xclip -selection clipboard"
echo "Timing publication on X11..."
python3 bench/alternate.py "$work/x11.json" 41 \
    shotnote "$build/shotnote $photo" \
    "before-publishing:255" "$build/shotnote -pat X $photo" \
    pipeline "sh -c $(printf '%q' "$pipeline") $photo"
# The runs beside managers in rounds of their own: a manager fetches and saves the line after
# shotnote has returned, and that work must not weigh on the runs above.
python3 bench/alternate.py "$work/managers.json" 41 \
    no-manager "env DISPLAY=$DISPLAY $build/shotnote $photo" \
    confirming-manager "env DISPLAY=$confirming_display $build/shotnote $photo" \
    silent-manager "env DISPLAY=$silent_display $build/shotnote $photo"

# The right-click run: shotnote-notify on the same photo, with the real dunst on a private
# session bus (which starts nothing on demand) and on the same X server, against shotnote alone,
# in alternating rounds. Both run with the bus and a runtime folder of their own, where
# shotnote-notify keeps the id by which each notification replaces the previous one. Its run
# returns once the line is on the clipboard, and a process of its own waits for dunst's answer:
# that process has ended before the next run starts, and the time until then is shown as well.
# Every run has a German desktop's locale (compiled as the tests compile it): the build's
# shotnote-notify finds no catalogues and speaks English, that of the tree installed from the
# same build finds the German one below the tree, as an installed program does.
cmake --install "$build" --prefix "$work/installed" >/dev/null
bash tests/support/make_test_locales.sh "$build/locales"
notify_home=$(mktemp -d "$work/home-XXXXXX")
mkdir -m 700 "$notify_home/run"
exec 5< <(exec dbus-daemon --config-file=tests/support/notifications/private-bus.conf --nofork --print-address=1 \
    2>/dev/null)
bus_pid=$!
server_pids+=("$bus_pid")
read -r bus_address <&5
HOME="$notify_home" XDG_CONFIG_HOME="$notify_home/.config" XDG_RUNTIME_DIR="$notify_home/run" \
    DBUS_SESSION_BUS_ADDRESS="$bus_address" dunst >/dev/null 2>&1 &
dunst_pid=$!
server_pids+=("$dunst_pid")
notifications_owned() {
    [[ $(busctl --address="$bus_address" call org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus NameHasOwner s org.freedesktop.Notifications 2>/dev/null) == "b true" ]]
}
for _ in $(seq 300); do
    notifications_owned && break
    sleep 0.1
done
notifications_owned || { echo "dunst did not take org.freedesktop.Notifications" >&2; exit 1; }
echo "Timing the right-click run..."
env -u WAYLAND_DISPLAY -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=de_DE.UTF-8 \
    LOCPATH="$build/locales:/usr/lib/locale" DBUS_SESSION_BUS_ADDRESS="$bus_address" \
    XDG_RUNTIME_DIR="$notify_home/run" \
    python3 bench/alternate.py "$work/right-click.json" 41 \
    shotnote "$build/shotnote $photo" \
    shotnote-notify:0:tail "$build/shotnote-notify $photo" \
    shotnote-notify-de:0:tail "$work/installed/bin/shotnote-notify $photo"
# Neither draws nor waits on anything while the Wayland runs are timed.
kill "$dunst_pid" "$bus_pid"

# Wayland: a private sway on its headless backend, run as nobody as the tests do, against the
# same run on the X server above in the same rounds (both through env, which sets the
# variables), and wl-copy run by hand, as a user might publish the line.
# Its runtime folder must be its own, where nobody can reach it.
runtime=$(mktemp -d /tmp/shotnote-bench-wayland-XXXXXX)
chown 65534:65534 "$runtime"
env -u DISPLAY WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    XDG_RUNTIME_DIR="$runtime" HOME="$runtime" \
    setpriv --reuid=65534 --regid=65534 --clear-groups sway -c /dev/null >/dev/null 2>&1 &
sway_pid=$!
for _ in $(seq 100); do
    socket=$(find "$runtime" -maxdepth 1 -name 'wayland-*' ! -name '*.lock' -printf '%f\n' | head -n 1)
    [[ -n $socket ]] && break
    sleep 0.1
done
[[ -n $socket ]] || { echo "sway did not start" >&2; exit 1; }
line=$("$build/shotnote" "$photo" >/dev/null && DISPLAY=$DISPLAY xclip -o -selection clipboard)
echo "Timing publication on Wayland..."
env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" \
    python3 bench/alternate.py "$work/wayland.json" 41 \
    shotnote "$build/shotnote $photo" \
    "before-publishing:255" "$build/shotnote -pat X $photo" \
    wl-copy "wl-copy --type text/plain -- $(printf '%q' "$line")" \
    wayland-through-env "env WAYLAND_DISPLAY=$socket $build/shotnote $photo" \
    x11-through-env "env -u WAYLAND_DISPLAY DISPLAY=$DISPLAY $build/shotnote $photo"

# The tables and the targets, and the summary table of doc/benchmark.md written anew.
python3 bench/report.py "$work" --page doc/benchmark.md
