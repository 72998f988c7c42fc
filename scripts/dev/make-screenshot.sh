#!/usr/bin/env bash
# Photographs the notification that the Open With entry shows: shotnote-notify copies the sample
# photo's line on a private X server, with the dunst notification daemon on a private session
# bus, and ImageMagick's import takes the screen, cut to the notification, as
# doc/notification.png. Run it again whenever what the notification says changes.
# Usage: make-screenshot.sh [output.png]
set -euo pipefail
cd "$(dirname "$0")/../.."

output=${1:-doc/notification.png}
photo=samples/canon-eos-40d.jpg

bash scripts/install-deps.sh screenshot
if [[ ! -f build/CMakeCache.txt ]]; then
    cmake -S . -B build -DBUILD_TESTING=OFF
fi
cmake --build build -j"$(nproc)" --target shotnote-notify icons
notify=$PWD/build/shotnote-notify

session_folder=$(mktemp -d)
session_pids=()
end_session() {
    local i
    # The X server last: the clipboard holder of the run ends with it.
    for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
        kill "${session_pids[i]}" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$session_folder"
}
trap end_session EXIT

# Retries a command for up to ten seconds.
wait_until() {
    local what=$1
    shift
    for _ in $(seq 100); do
        "$@" && return 0
        sleep 0.1
    done
    echo "make-screenshot: timed out waiting for $what" >&2
    exit 1
}

# A black screen, so that cutting away the background leaves the notification alone.
exec {x_server_output}< <(exec Xvfb -displayfd 1 -nolisten tcp -noreset -br -screen 0 800x240x24 \
    2>/dev/null)
session_pids+=($!)
read -r -t 10 display_number <&"$x_server_output" || {
    echo "make-screenshot: Xvfb did not start" >&2
    exit 1
}
export DISPLAY=:$display_number

# A bus that starts no services on demand: only the dunst started below can answer for
# notifications.
exec {bus_output}< <(exec dbus-daemon --nofork --config-file=tests/support/notifications/private-bus.conf \
    --address="unix:dir=$session_folder" --print-address=1 2>/dev/null)
session_pids+=($!)
read -r -t 10 DBUS_SESSION_BUS_ADDRESS <&"$bus_output" || {
    echo "make-screenshot: dbus-daemon did not start" >&2
    exit 1
}
export DBUS_SESSION_BUS_ADDRESS

# A plain look that reads well on a light and a dark page: DejaVu Sans, shotnote's icon as the
# build renders it and Adwaita's others, the summary in bold above the body, and no time limit,
# so that the picture never misses it.
cat >"$session_folder/dunstrc" <<'DUNSTRC'
[global]
    font = DejaVu Sans 11
    width = 540
    origin = top-left
    offset = 16x16
    padding = 12
    horizontal_padding = 12
    frame_width = 1
    frame_color = "#8f8f8f"
    markup = full
    format = "<b>%s</b>\n%b"
    icon_position = left
    min_icon_size = 48
    max_icon_size = 48
    icon_path = ICON_FOLDER:/usr/share/icons/Adwaita/48x48/legacy
[urgency_normal]
    background = "#2b2b2b"
    foreground = "#f2f2f2"
    timeout = 0
DUNSTRC
sed -i "s|ICON_FOLDER|$PWD/build/icons/hicolor/48x48/apps|" "$session_folder/dunstrc"
dunst -conf "$session_folder/dunstrc" >"$session_folder/dunst.log" 2>&1 &
session_pids+=($!)
notification_service_owned() {
    [[ $(gdbus call --session --timeout 2 --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner org.freedesktop.Notifications \
        2>/dev/null) == "(true,)" ]]
}
wait_until "dunst to own org.freedesktop.Notifications" notification_service_owned

# The notification id file of a runtime folder of its own: nothing of the user's is replaced.
export XDG_RUNTIME_DIR=$session_folder/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
"$notify" "$photo"
echo "shotnote-notify $photo copied: $(xclip -o -selection clipboard)"

notification_displayed() {
    [[ $(gdbus call --session --timeout 2 --dest org.freedesktop.Notifications \
        --object-path /org/freedesktop/Notifications \
        --method org.freedesktop.DBus.Properties.Get org.dunstproject.cmd0 displayedLength \
        2>/dev/null) == "(<uint32 1>,)" ]]
}
wait_until "dunst to display the notification" notification_displayed
# dunst draws in the turn of its main loop that puts the notification on display; a moment
# more lets the X server take the drawing.
sleep 0.5

# The screen without its black background is the notification, frame and all.
import -window root -trim +repage "$session_folder/notification.png"
mkdir -p "$(dirname "$output")"
mv "$session_folder/notification.png" "$output"
echo "Wrote $output ($(identify -format '%wx%h' "$output"))"
